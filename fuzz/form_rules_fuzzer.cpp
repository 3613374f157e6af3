// Arbitrary text (and bounds) for the form parsing rules: they must never crash, clamp_int must
// give a number within the bounds or the default, and parse_keys_list only trimmed,
// lower-case, non-empty names without commas; the start/stop hotkey rule only a trimmed,
// lower-case name other than the stop key, or a refusal.
#include "ui/form_error.h"
#include "ui/form_rules.h"
#include "ui/run_option_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const QString& text) {
    std::fprintf(stderr, "form_rules_fuzzer: %s for \"%s\"\n", what, qPrintable(text));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto fallback = provider.ConsumeIntegral<long long>();
    auto mn = provider.ConsumeIntegral<long long>();
    auto mx = provider.ConsumeIntegral<long long>();
    if (mn > mx) {
        std::swap(mn, mx);
    }
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));

    const long long value = pressiva::ui::clamp_int(text, fallback, mn, mx);
    if (value != fallback && (value < mn || value > mx)) {
        fail("clamp_int left the bounds", text);
    }
    const QString padded = QStringLiteral(" \u3000") + text + QStringLiteral("\u00a0\t");
    if (pressiva::ui::clamp_int(padded, fallback, mn, mx) != value) {
        fail("clamp_int depends on surrounding white space", text);
    }

    for (const QString& key : pressiva::ui::parse_keys_list(text)) {
        if (key.isEmpty() || key.contains(u',') || pressiva::ui::trim_text(key) != key ||
            key.toLower() != key) {
            fail("parse_keys_list gave a malformed name", text);
        }
    }

    const QString stop_key = QStringLiteral("f12");
    const std::vector<std::string> keys{"e", "space"};
    try {
        const QString hotkey = pressiva::ui::parse_toggle_key(text, stop_key, keys);
        if (pressiva::ui::trim_text(hotkey) != hotkey || hotkey.toLower() != hotkey ||
            hotkey == stop_key) {
            fail("parse_toggle_key gave a malformed hotkey", text);
        }
    } catch (const pressiva::ui::FormError&) {
        // A refusal with a message is a valid answer.
    }
    return 0;
}
