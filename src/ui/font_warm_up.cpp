#include "ui/font_warm_up.h"

#ifdef PRESSIVA_HAS_FONTCONFIG // set by the build where Qt draws text through fontconfig
#include <fontconfig/fontconfig.h>
#endif

namespace pressiva::ui {

FontWarmUp::FontWarmUp() {
#ifdef PRESSIVA_HAS_FONTCONFIG
    // FcInit loads the configuration files and the font caches once per process; a later call,
    // Qt's included, returns the loaded configuration. A failure here is Qt's to meet and
    // report later, as it would without this thread.
    loader_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (loader_.joinable())
        loader_.join();
}

} // namespace pressiva::ui
