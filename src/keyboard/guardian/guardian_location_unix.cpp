#include "keyboard/guardian/guardian_process.h"

#include <system_error>

namespace pressiva::keyboard::guardian {

std::filesystem::path installed_guardian_program() {
    constexpr const char* NAME = "pressiva-guardian";
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // Without /proc: where the Linux package puts it. Never a relative name, which would
        // start whatever the working folder holds under that name.
        return std::filesystem::path("/usr/libexec/pressiva") / NAME;
    }
    const std::filesystem::path folder = self.parent_path();
    // Beside the program in a build folder; in the helper folder of an installation
    // (PRESSIVA_GUARDIAN_FROM_BINDIR: from bin/ to libexec/pressiva/, as the install
    // rules put them).
    const std::filesystem::path beside = folder / NAME;
    std::filesystem::path installed =
        (folder / PRESSIVA_GUARDIAN_FROM_BINDIR / NAME).lexically_normal();
    for (const std::filesystem::path& candidate : {beside, installed}) {
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return installed;
}

} // namespace pressiva::keyboard::guardian
