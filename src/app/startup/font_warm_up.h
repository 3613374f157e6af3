#pragma once

#include <future>
#include <thread>

namespace pressiva::app::startup {

// Prepares the window's text on a thread of its own, in two stages, so that building the window
// does not wait for it:
//  1. from its construction, the system's font configuration (fontconfig's files and caches),
//     while the program starts the toolkit;
//  2. once the QApplication exists (continue_with_font_database()), Qt's process-wide font
//     database: its list of families, the program's symbol font, and the fallback families of
//     the design's fonts, while the program claims its instance and reads its profiles.
// Both are the process's own whichever thread loads them first: Qt finds them ready. (Qt's font
// engines and glyphs belong to the thread that loads them; the thread's own are dropped.) Where
// the platform keeps no font configuration (Windows: font_warm_up_none.cpp), no thread is
// started.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp(); // without stage 2 when it was not asked for
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Starts stage 2. Only after the QApplication is constructed, and wait() before it is
    // destroyed; at most once.
    void continue_with_font_database();

    // Returns once the stages asked for are done (at once when they are).
    void wait();

private:
    void decide(bool go_on); // the first decision stands

    std::promise<bool> go_on_; // true: stage 2; false: end after stage 1
    bool go_on_given_ = false;
    std::thread loader_;
};

} // namespace pressiva::app::startup
