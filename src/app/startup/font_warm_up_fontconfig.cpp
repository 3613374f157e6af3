#include "app/startup/font_warm_up.h"
#include "ui/theme.h"

#include <fontconfig/fontconfig.h>

namespace pressiva::app::startup {

FontWarmUp::FontWarmUp() {
    loader_ = std::thread([go_on = go_on_.get_future()]() mutable {
        // FcInit loads the configuration files and the font caches once per process; a later
        // call, Qt's included, returns the loaded configuration. A failure here is Qt's to
        // meet and report later, as it would without this thread.
        FcInit();
        if (go_on.get())
            ui::warm_font_database();
    });
}

} // namespace pressiva::app::startup
