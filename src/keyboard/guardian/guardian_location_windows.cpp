#include "keyboard/guardian/guardian_process.h"
#include "keyboard/windows/win32_api.h"

#include <vector>

namespace pressiva::keyboard::guardian {

std::filesystem::path installed_guardian_program() {
    constexpr const wchar_t* NAME = L"pressiva-guardian.exe";
    // Beside pressiva.exe, in the build folder as in the installed one.
    std::vector<wchar_t> path(MAX_PATH);
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {}; // never a bare name, which would start whatever the working folder holds
        }
        if (length < path.size()) {
            return std::filesystem::path(std::wstring(path.data(), length)).parent_path() / NAME;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace pressiva::keyboard::guardian
