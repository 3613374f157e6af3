#pragma once

#include <optional>
#include <string>

namespace pressiva::test_support {

// Sets an environment variable (or removes it, for nullopt) for the lifetime of the object and
// puts back what was there before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Sets `name` to `value`, or removes it for nullopt: the platform's own call, shared by the
// process and the libraries it loads (Qt reads the same environment).
void set_env(const std::string& name, const std::optional<std::string>& value);

} // namespace pressiva::test_support
