#include "scoped_env.h"

#include <cstdlib>

namespace pressiva::test_support {

void set_env(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable: the C runtime has no other way to unset one.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

} // namespace pressiva::test_support
