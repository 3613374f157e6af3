/*
 * Copies the old value before set_env(), which may invalidate getenv()'s pointer, and restores it
 * on destruction.
 */
#include "scoped_env.h"

#include <cstdlib>

namespace pressiva::test_support {

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name))
        old_ = old;
    set_env(name_, value);
}

ScopedEnv::~ScopedEnv() {
    set_env(name_, old_);
}

} // namespace pressiva::test_support
