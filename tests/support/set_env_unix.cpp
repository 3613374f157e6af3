/*
 * Sets variables through setenv(), whose last argument 1 makes it replace an existing value.
 */
#include "scoped_env.h"

#include <cstdlib>

namespace pressiva::test_support {

void set_env(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace pressiva::test_support
