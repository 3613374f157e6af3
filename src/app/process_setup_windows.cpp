#include "app/process_setup.h"

#include <QByteArray>
#include <QtGlobal>

namespace pressiva::app {

// Without the JIT of Qt's regular expressions: QRegularExpression keeps a JIT stack per thread
// in a thread_local, and with mingw-w64's emulated thread-local storage its destructor can run
// after the storage itself is gone, when a thread that used a regular expression ends. Under
// Wine that crashed pressiva.exe at start-up in pcre2_jit_stack_free_16 (read of
// 0xFFFFFFFFFFFFFFFF). Without the JIT no stack is made; the few patterns are matched as fast.
void set_up_process() {
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
}

} // namespace pressiva::app
