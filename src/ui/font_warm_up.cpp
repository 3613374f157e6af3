#include "ui/font_warm_up.h"

#include "ui/theme.h"

#ifdef PRESSIVA_HAS_FONTCONFIG // set by the build where Qt draws text through fontconfig
#include <fontconfig/fontconfig.h>
#endif

namespace pressiva::ui {

FontWarmUp::FontWarmUp() {
#ifdef PRESSIVA_HAS_FONTCONFIG
    loader_ = std::thread([go_on = go_on_.get_future()]() mutable {
        // FcInit loads the configuration files and the font caches once per process; a later
        // call, Qt's included, returns the loaded configuration. A failure here is Qt's to
        // meet and report later, as it would without this thread.
        FcInit();
        if (go_on.get())
            warm_font_database();
    });
#endif
}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::continue_with_font_database() {
    decide(true);
}

void FontWarmUp::wait() {
    if (!loader_.joinable())
        return;
    decide(false); // without stage 2 when it was not asked for by now
    loader_.join();
}

void FontWarmUp::decide(bool go_on) {
    if (go_on_given_)
        return; // a promise is kept once
    go_on_given_ = true;
    go_on_.set_value(go_on);
}

} // namespace pressiva::ui
