// The program's command line: --help and --version answer on standard output and end
// with status 0 before anything else starts. Run as the real program with no display,
// where opening a window would fail.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace {

struct Answer {
    bool finished = false;
    int status = -1;
    QString output;
};

Answer RunProgramWith(const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORANDIS_PROGRAM), arguments);
    Answer answer;
    answer.finished = program.waitForFinished(30000);
    if (!answer.finished) program.kill();
    answer.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    answer.output = QString::fromUtf8(program.readAllStandardOutput());
    return answer;
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
    for (const char* option : {"--help", "-h"}) {
        const Answer help = RunProgramWith({option});
        ASSERT_TRUE(help.finished) << option;
        EXPECT_EQ(help.status, 0) << option;
        // The options, where the settings and caches live, and the setting "site".
        for (const char* part : {"Usage: velmorandis", "--version", "config.ini",
                                 "$XDG_CONFIG_HOME/velmorandis/config.ini",
                                 "$XDG_CACHE_HOME/velmorandis/", "progress.txt", "site=127.0.0.1:"})
            EXPECT_TRUE(help.output.contains(QString::fromUtf8(part))) << option << ": " << part;
    }
    const Answer version = RunProgramWith({"--version"});
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.toStdString(), VersionText());
    EXPECT_TRUE(version.output.startsWith("velmorandis ")) << version.output.toStdString();
}

// Arguments it does not know start the player as before: nothing printed, no answer.
TEST(CommandLine, OtherArgumentsStartThePlayer) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const char* const argv[] = {"velmorandis", "book.txt", nullptr};
    EXPECT_EQ(AnswerCommandLine(2, argv, out), std::nullopt);
    EXPECT_EQ(std::ftell(out), 0);
    const char* const help[] = {"velmorandis", "x", "--help", nullptr};
    EXPECT_EQ(AnswerCommandLine(3, help, out), 0);
    EXPECT_EQ(static_cast<std::size_t>(std::ftell(out)), UsageText().size());
    std::fclose(out);
}

}  // namespace
