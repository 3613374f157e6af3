/*
 * Decodes each argv entry, the program name included, from the locale's 8-bit encoding.
 */
#include "app/command_line.h"

namespace pressiva::app {

QStringList process_arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

} // namespace pressiva::app
