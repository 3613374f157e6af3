#include "app/startup/font_warm_up.h"

namespace pressiva::app::startup {

// The constructor, which starts the thread where there is one, is the platform's
// (font_warm_up_fontconfig.cpp, font_warm_up_none.cpp).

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

} // namespace pressiva::app::startup
