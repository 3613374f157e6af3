// The program itself: a start-up failure ends it with the reason on standard error and a
// non-zero exit status, before any window shows.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

TEST(ProgramStart, EndsWithTheReasonWhenTheDataFolderCannotBeMade) {
    QTemporaryDir dir;
    // A file where the data folder's parent should be: the folder cannot be created.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    // Opening for writing creates the empty file. Its content does not matter, only that a plain
    // file holds the name.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No folder can be made below a plain file whatever rights the user has, so this also fails
    // for an administrator, where a read-only folder might not.
    environment.insert(QStringLiteral("APPDATA"), blocker);
    // The offscreen platform needs no display, so on a machine without one the program still gets
    // as far as the data folder instead of stopping at the desktop session check.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PRESSIVA_EXECUTABLE), {});
    // The wait is in milliseconds and also gives false if the program never started. On a failure
    // here the QProcess destructor kills a child that still runs.
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program kept running";

    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString error_output = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(error_output.contains(QStringLiteral("Pressiva could not start: ")))
        << error_output.toStdString();
    EXPECT_TRUE(error_output.contains(blocker)) << "the message names the folder";
}

#ifndef Q_OS_WIN // named pipes in the file system
// Something other than a file where the profiles file belongs: the start ends at once with the
// same line for each, naming the path, and leaves it as it was.
TEST(ProgramStart, EndsAtOnceWhenAFolderOrAPipeStandsWhereTheProfilesFileBelongs) {
    // Holds one message per pass, with the folder first and the pipe second, for the comparison
    // after the loop.
    QStringList errors;
    for (const bool pipe : {false, true}) {
        QTemporaryDir app_data;
        QTemporaryDir runtime; // private to this user, as a login session's
        const QString data_folder = app_data.filePath(QStringLiteral("Pressiva"));
        const QString profiles = data_folder + QStringLiteral("/profiles.json");
        ASSERT_TRUE(QDir().mkpath(data_folder));
        if (pipe) {
            // Opening a pipe to read blocks until someone opens it to write, and nobody does here.
            // A program that simply opened the path would hang until the wait below gives up.
            ASSERT_EQ(mkfifo(QFile::encodeName(profiles).constData(), 0600), 0);
        } else {
            // Makes a folder that is itself named profiles.json.
            ASSERT_TRUE(QDir().mkpath(profiles));
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("APPDATA"), app_data.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PRESSIVA_EXECUTABLE), {});
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program waited at the pipe";

        EXPECT_EQ(program.exitCode(), 1);
        const QString error_output = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(error_output.startsWith(QStringLiteral("Pressiva could not start: ")))
            << error_output.toStdString();
        // One line break in all means a single line that is ended properly. With startsWith above,
        // nothing else may be printed before or after the message.
        EXPECT_EQ(error_output.count(QLatin1Char('\n')), 1) << error_output.toStdString();
        EXPECT_TRUE(error_output.contains(profiles)) << "the message names the path";
        // Each pass has its own temporary folder, so its path is swapped for a fixed marker to
        // make the two messages comparable. The replacement works on a copy because replace()
        // changes the string it is called on.
        errors << QString(error_output).replace(app_data.path(), QStringLiteral("<APPDATA>"));
        // Looked up after the program has ended. isFile() is false for a folder and for a pipe, so
        // a plain file written over either one is noticed.
        const QFileInfo still(profiles);
        EXPECT_TRUE(still.exists() && !still.isFile()) << "what stood there was replaced";
    }
    // A failed ASSERT in the loop leaves the test, so both messages are present here.
    EXPECT_EQ(errors.first(), errors.last()) << "a pipe is refused as a folder is";
}
#endif

// One value of DISPLAY and the part of the message that must explain it.
struct DisplayCase {
    const char* display; // nullptr: DISPLAY unset
    const char* says;
};

class ProgramWithoutDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ProgramWithoutDisplay, SaysItNeedsADesktopSessionInOneLine) {
    QTemporaryDir app_data;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("APPDATA"), app_data.path());
    // Either variable, inherited from the test run, could let Qt start without an X display, and
    // the check under test would not be reached.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The unset case has to remove the variable, since the copied environment may carry the
    // DISPLAY of a real session.
    if (GetParam().display)
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(GetParam().display));
    else
        environment.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PRESSIVA_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program kept running";

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(program.exitCode(), 1);
    const QString error_output = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(error_output.count(QLatin1Char('\n')), 1) << error_output.toStdString();
    EXPECT_TRUE(error_output.startsWith(QStringLiteral("Pressiva needs a desktop session: ")))
        << error_output.toStdString();
    EXPECT_TRUE(error_output.contains(QString::fromLatin1(GetParam().says)))
        << error_output.toStdString();
    // Even the data folder must not exist yet, so the display check has to come before anything is
    // stored under APPDATA.
    EXPECT_TRUE(QDir(app_data.path()).isEmpty()) << "nothing written before the check";
}

// The second row relies on no X server running as display 4242 on the test machine.
INSTANTIATE_TEST_SUITE_P(Displays, ProgramWithoutDisplay,
                         ::testing::Values(DisplayCase{nullptr, "DISPLAY is not set"},
                                           DisplayCase{":4242", "no X display at ':4242'"}));

} // namespace
