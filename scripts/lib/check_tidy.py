"""The work of scripts/check-tidy.sh: clang-tidy over the project's own translation units of a
compile database, a few at a time, with a cache of the answers.

A file's answer is kept under a key made of clang-tidy's version, .clang-tidy, the header filter,
the compile command and the file as the preprocessor sees it, comments and line markers included
(so a changed header, a moved line or a new NOLINT comment each make a new key); the tree's own
path is taken out of all of them, so that another clone or work tree of the same sources finds
the same answers. Preprocessing costs a fraction of a second per file; clang-tidy costs several
seconds, over half a minute for a test of the window.

    usage: check_tidy.py CLANG_TIDY ROOT BUILD_DIR JOBS CACHE_DIR
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

SOURCE_FOLDERS = ("src", "tests", "bench", "fuzz")
# Answers not used for this long are removed.
CACHE_DAYS = 30


def translation_units(database, root):
    """(path relative to root, entry) for each of the project's own sources, each once: a source
    built into several programs is listed once per program, and the generated ones (moc, rcc)
    live in the build folder."""
    seen = {}
    with open(database, encoding="utf-8") as file:
        for entry in json.load(file):
            path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
            if path.split(os.sep)[0] in SOURCE_FOLDERS and path not in seen:
                seen[path] = entry
    return sorted(seen.items())


def preprocess_arguments(entry):
    """The entry's compile command, turned into one that prints the preprocessed file with its
    comments to standard output."""
    if "arguments" in entry:
        arguments = list(entry["arguments"])
    else:
        arguments = shlex.split(entry["command"])
    result = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif argument not in ("-c", "-MD", "-MMD"):
            result.append(argument)
    return result + ["-E", "-C"]


class Checker:
    def __init__(self, tidy, root, build, cache):
        self.tidy = tidy
        self.root = root
        self.build = build
        self.cache = cache
        # Findings in the project's own headers count too; those in Qt's, the system's and
        # the generated ones (in the build folder) do not.
        escaped = re.sub(r"([.\[\]{}()\\*+?^$|])", r"\\\1", root)
        header_filter = "--header-filter=^%s/(%s)/" % (escaped, "|".join(SOURCE_FOLDERS))
        self.arguments = [
            "--quiet", header_filter,
            # A PRESSIVA_WERROR build's -Werror would turn clang's own warnings into errors.
            "--extra-arg=-Wno-error",
            # The analyzer's shallow mode follows calls only into small functions: a test of
            # the window costs it about one second instead of half a minute (the deep mode's
            # paths through every QTest and GoogleTest macro), and this code's faults of the
            # kinds it finds lie within a function.
            "--extra-arg=-Xclang", "--extra-arg=-analyzer-config",
            "--extra-arg=-Xclang", "--extra-arg=mode=shallow",
        ]
        version = subprocess.run([tidy, "--version"], capture_output=True, check=True).stdout
        with open(os.path.join(root, ".clang-tidy"), "rb") as file:
            config = file.read()
        key_arguments = [a.replace(header_filter, "--header-filter=@ROOT@") for a in self.arguments]
        common = [version, config, " ".join(key_arguments).encode()]
        self.common = hashlib.sha256(b"\0".join(common)).digest()

    def unrooted(self, data):
        """`data` with the tree's path as @ROOT@."""
        return data.replace(self.root.encode(), b"@ROOT@")

    def key(self, entry):
        """The cache key of one entry, or None when the compiler cannot preprocess it: the
        fuzz targets include FuzzedDataProvider.h, which only clang has. Such a file is checked
        every time."""
        arguments = preprocess_arguments(entry)
        done = subprocess.run(arguments, cwd=entry["directory"], capture_output=True)
        if done.returncode != 0:
            return None
        digest = hashlib.sha256(self.common)
        digest.update(self.unrooted(shlex.join(arguments).encode()) + b"\0")
        digest.update(self.unrooted(done.stdout))
        return digest.hexdigest()

    def check(self, path, entry):
        """(output with the root's path as @ROOT@, whether clang-tidy could check the file,
        whether the answer came from the cache)."""
        key = self.key(entry) if self.cache else None
        cached = os.path.join(self.cache, key) if key else None
        if cached and os.path.exists(cached):
            os.utime(cached)
            with open(cached, "rb") as file:
                return file.read(), True, True
        done = subprocess.run([self.tidy, "-p", self.build] + self.arguments +
                              [os.path.join(self.root, path)], capture_output=True)
        output = self.unrooted(done.stdout + done.stderr)
        if done.returncode != 0:
            return output, False, False
        if cached:
            os.makedirs(self.cache, exist_ok=True)
            temporary = "%s.%d" % (cached, os.getpid())
            with open(temporary, "wb") as file:
                file.write(output)
            os.replace(temporary, cached)
        return output, True, False


def tidy_path(finding):
    """The finding with its path relative to the tree when it is in the tree, and without
    detours (a header included as ../startup/x.h is named once)."""
    path, rest = finding.split(":", 1)
    path = os.path.normpath(path)
    if path.startswith("@ROOT@/"):
        path = path[len("@ROOT@/"):]
    return path + ":" + rest


def prune(cache):
    if not os.path.isdir(cache):
        return
    oldest = time.time() - CACHE_DAYS * 86400
    for name in os.listdir(cache):
        path = os.path.join(cache, name)
        if os.path.getmtime(path) < oldest:
            os.remove(path)


def main():
    tidy, root, build, jobs, cache = sys.argv[1:6]
    database = os.path.join(build, "compile_commands.json")
    units = translation_units(database, root)
    if not units:
        print("check-tidy: %s lists none of the project's sources." % database, file=sys.stderr)
        return 1
    checker = Checker(tidy, root, build, cache)
    start = time.monotonic()
    # "path:line:col: warning: text [check]", the path relative to the tree for the project's
    # files. A finding elsewhere (the analyzer's in a Qt header, say) is listed only when its
    # path of notes runs through the project's code, and then with its own path.
    finding = re.compile(rb"^[^ \n][^:\n]*:\d+:\d+: warning: .*$", re.MULTILINE)
    findings = set()
    failed = []
    from_cache = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=int(jobs)) as pool:
        answers = pool.map(lambda unit: (unit[0], checker.check(*unit)), units)
        for path, (output, checked, cached) in answers:
            from_cache += cached
            findings.update(tidy_path(line.decode(errors="replace"))
                            for line in finding.findall(output))
            if not checked:
                failed.append(path)
                errors = [line for line in output.decode(errors="replace").splitlines()
                          if ": error:" in line or ": fatal error:" in line]
                print("check-tidy: clang-tidy could not check %s:" % path, file=sys.stderr)
                for line in errors[:20]:
                    print("  " + line.replace("@ROOT@/", ""), file=sys.stderr)
    if cache:
        prune(cache)
    elapsed = time.monotonic() - start
    summary = "%d files, %d of them answered from the cache, %.0f s" % (
        len(units), from_cache, elapsed)
    for line in sorted(findings):
        print(line)
    if findings:
        print("check-tidy: %d findings (%s). Mend them, or where one is a false alarm, end its "
              "line with // NOLINT(check-name): the reason." % (len(findings), summary),
              file=sys.stderr)
    if findings or failed:
        return 1
    print("check-tidy: no findings (%s)" % summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
