/* The log service follows the configuration of a running switch: console, remote hosts, lines of scripts. */
#include "platform/api/l7proc.h"
#include "platform/softswitch/services/console.h"
#include "platform/softswitch/services/lab.h"
#include "platform/softswitch/services/log.h"
#include "platform/softswitch/services/syslog.h"
#include "tests/unit/platform/softswitch_test_support.h"
#include "tests/unit/platform/syslog_test_support.h"

namespace {

class LogConfiguration : public SoftSwitch {
protected:
  /* The severities that go to the console, as digits. */
  static std::string shown() {
    testing::internal::CaptureStderr();
    for (int severity = 0; severity <= 7; severity++)
      l7proc_logf(severity, 0, "console", 1, "severity %d", severity);
    softswitch::console_stop();
    std::string digits;
    for (const std::string &line : lines_of(testing::internal::GetCapturedStderr())) {
      if (line.find(" console:1 severity ") != line.npos) digits += line.back();
    }
    return digits;
  }

  static void apply(const std::string &line) { ASSERT_EQ(commit(line), OPEN_E_NONE) << line; }

  /* The lines of scripts in the log. */
  std::vector<std::string> script_lines() {
    std::vector<std::string> found;
    for (const std::string &line : lines_of(file_content(dir.path + "/log"))) {
      size_t at = line.find(" CLI: ");
      if (at == line.npos) continue;
      EXPECT_TRUE(line.substr(25).starts_with("NOTICE log.cpp:")) << line;
      found.push_back(line.substr(at + 1));
    }
    return found;
  }

  using list = std::vector<std::string>;
};

/* --- The console ---------------------------------------------------------------------------------------- */

TEST_F(LogConfiguration, ConsoleFollowsModeAndSeverity) {
  EXPECT_EQ(shown(), "01234");
  apply("logging console severity 6");
  EXPECT_EQ(shown(), "0123456");
  apply("no logging console");
  EXPECT_EQ(shown(), "");
  apply("logging console severity 0");
  EXPECT_EQ(shown(), "") << "a threshold is for the time when it is on";
  apply("logging console");
  EXPECT_EQ(shown(), "0");
  apply("no logging console severity");
  EXPECT_EQ(shown(), "01234");
}

TEST_F(LogConfiguration, ConsoleIsAsConfiguredAfterARestartAndAsEverOnceTheSwitchIsDown) {
  apply("logging console severity 1");
  restart();
  EXPECT_EQ(shown(), "01");
  apply("no logging console");
  restart();
  EXPECT_EQ(shown(), "");
  softswitch::stop();
  EXPECT_EQ(shown(), "01234");
}

TEST_F(LogConfiguration, LabControlOverridesTheConsoleUntilItsOwnSettingChanges) {
  EXPECT_EQ(softswitch::lab_command("log debug"), "ok\n");
  EXPECT_EQ(shown(), "01234567");
  apply("logging cli");
  apply("logging host 127.0.0.1");
  apply("logging console severity 4");
  apply("vlan 10");
  std::string error;
  ASSERT_TRUE(softswitch::reload(&error)) << error;
  EXPECT_EQ(shown(), "01234567");
  apply("logging console severity 2");
  EXPECT_EQ(shown(), "012");
  EXPECT_EQ(softswitch::lab_command("log alert"), "ok\n");
  EXPECT_EQ(shown(), "01");
  restart();
  EXPECT_EQ(shown(), "012");
}

TEST_F(LogConfiguration, ReloadAndScriptsAreFollowedLikeSingleLines) {
  std::string error;
  ASSERT_TRUE(softswitch::apply_configuration("logging console severity 3\nvlan 10\n", &error)) << error;
  EXPECT_EQ(shown(), "0123");
  EXPECT_FALSE(softswitch::apply_configuration("logging console severity 1\nvlan 5000\n", &error));
  EXPECT_EQ(shown(), "0123");
  ASSERT_TRUE(softswitch::reload(&error)) << error;
  EXPECT_EQ(shown(), "01234");
}

/* --- Remote hosts --------------------------------------------------------------------------------------- */

TEST_F(LogConfiguration, HostsHavePortAndSeverityAsConfigured) {
  log_receiver first, second;
  apply("logging host 127.0.0.1");
  l7proc_logf(L7PROC_INFO, 0, "f", 1, "before");
  EXPECT_LT(softswitch::syslog_severity(), 0) << "nothing is sent yet";
  apply("logging syslog port " + std::to_string(first.port()));
  apply("logging syslog");
  EXPECT_EQ(softswitch::syslog_severity(), 6);
  l7proc_logf(L7PROC_DEBUG, 0, "f", 1, "not severe enough");
  l7proc_logf(L7PROC_INFO, 0, "f", 1, "one");
  EXPECT_EQ(first.hear_text(), "6 f:1 one");
  apply("logging host 127.0.0.1 severity 4");
  apply("logging host 127.0.0.1 port " + std::to_string(second.port()));
  l7proc_logf(L7PROC_INFO, 0, "f", 1, "not severe enough");
  l7proc_logf(L7PROC_WARNING, 0, "f", 1, "two");
  EXPECT_EQ(second.hear_text(), "4 f:1 two");
  apply("no logging syslog");
  EXPECT_LT(softswitch::syslog_severity(), 0);
  l7proc_logf(L7PROC_ERROR, 0, "f", 1, "off");
  apply("logging syslog");
  l7proc_logf(L7PROC_ERROR, 0, "f", 1, "on");
  EXPECT_EQ(second.hear_text(), "3 f:1 on");
  restart();
  l7proc_logf(L7PROC_ERROR, 0, "f", 1, "restarted");
  EXPECT_EQ(second.hear_text(), "3 f:1 restarted");
  apply("no logging host 127.0.0.1");
  EXPECT_LT(softswitch::syslog_severity(), 0);
  softswitch::stop();
  EXPECT_TRUE(first.is_silent() && second.is_silent());
}

TEST_F(LogConfiguration, CredentialsReachNoHost) {
  log_receiver receiver;
  apply("logging host 127.0.0.1");
  apply("logging host 127.0.0.1 port " + std::to_string(receiver.port()));
  apply("logging syslog");
  l7proc_logf(L7PROC_ERROR, 0, "f", 1, "no file at ftp://user:secret@host/file");
  EXPECT_EQ(receiver.hear_text(), "3 f:1 no file at ftp://****@host/file");
}

/* --- Lines of scripts ----------------------------------------------------------------------------------- */

TEST_F(LogConfiguration, LinesOfScriptsAreLoggedWhileThatIsOn) {
  std::string error;
  ASSERT_TRUE(softswitch::apply_configuration("vlan 10\n", &error)) << error;
  EXPECT_EQ(script_lines(), list());
  apply("logging cli");
  const std::string script =
      "! a comment\n\nvlan 20\r\n   \t\n  vlan 20 name \"100% blue\"  \n ! another\nvlan 30";
  ASSERT_TRUE(softswitch::apply_configuration(script, &error)) << error;
  EXPECT_EQ(script_lines(), (list{"CLI: vlan 20", "CLI: vlan 20 name \"100% blue\"", "CLI: vlan 30"}));
  EXPECT_FALSE(softswitch::apply_configuration("vlan 40\nvlan 5000\n", &error));
  EXPECT_EQ(script_lines().size(), 3u) << "nothing of it has been applied";
}

TEST_F(LogConfiguration, ScriptThatTurnsThemOnOrOffIsLogged) {
  std::string error;
  ASSERT_TRUE(softswitch::apply_configuration("logging cli\n", &error)) << error;
  ASSERT_TRUE(softswitch::apply_configuration("no logging cli\n", &error)) << error;
  ASSERT_TRUE(softswitch::apply_configuration("vlan 10\n", &error)) << error;
  EXPECT_EQ(script_lines(), (list{"CLI: logging cli", "CLI: no logging cli"}));
}

} // namespace
