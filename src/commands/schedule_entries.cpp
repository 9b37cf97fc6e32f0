#include "commands/schedule_entries.h"

#include "base/paths.h"
#include "base/text.h"
#include "platform/command_line.h"

namespace velum {

Result<ScheduleChoice> ParseScheduleChoice(std::string_view text) {
  if (text == "daily") return ScheduleChoice::Daily;
  if (text == "weekly") return ScheduleChoice::Weekly;
  if (text == "off") return ScheduleChoice::Off;
  return Errorf("--schedule takes daily, weekly or off, not %q", std::string(text));
}

std::string ScheduleWord(ScheduleChoice choice) {
  switch (choice) {
    case ScheduleChoice::Daily: return "daily";
    case ScheduleChoice::Weekly: return "weekly";
    case ScheduleChoice::Off: break;
  }
  return "off";
}

Status CheckScheduledCommand(const ScheduledCommand& command) {
  if (!IsAbsolutePath(command.program, PathStyle::Posix) &&
      !IsAbsolutePath(command.program, PathStyle::Windows)) {
    return Errorf("the program to schedule must be given by its full path, not %q",
                  command.program);
  }
  std::vector<std::string> words = command.args;
  words.insert(words.begin(), command.program);
  for (const auto& word : words) {
    for (unsigned char c : word) {
      if (c < 0x20 || c == 0x7f) {
        return Errorf("%q holds a control character, which no scheduler can carry", word);
      }
    }
  }
  return {};
}

std::string SystemdQuote(std::string_view arg) {
  std::string out = "\"";
  for (char c : arg) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '%': out += "%%"; break;
      case '$': out += "$$"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string SystemdServiceUnit(const ScheduledCommand& command) {
  std::string exec = SystemdQuote(command.program);
  for (const auto& a : command.args) {
    exec += ' ';
    exec += SystemdQuote(a);
  }
  return "[Unit]\n"
         "Description=Update the Firefox themes installed by velum\n"
         "\n"
         "[Service]\n"
         "Type=oneshot\n"
         "ExecStart=" +
         exec + "\n";
}

std::string SystemdTimerUnit(ScheduleChoice choice) {
  return "[Unit]\n"
         "Description=Update the Firefox themes installed by velum, " +
         ScheduleWord(choice) +
         "\n"
         "\n"
         "[Timer]\n"
         "OnCalendar=" +
         ScheduleWord(choice) +
         "\n"
         "Persistent=true\n"
         "RandomizedDelaySec=1h\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

std::string CronQuote(std::string_view arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') {
      out += "'\\''";
    } else if (c == '%') {
      out += "\\%";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string CronLine(ScheduleChoice choice, const ScheduledCommand& command) {
  // A quarter past noon, when computers tend to be on; weekly on Mondays.
  std::string when = choice == ScheduleChoice::Weekly ? "15 12 * * 1" : "15 12 * * *";
  std::string line = when + " " + CronQuote(command.program);
  for (const auto& a : command.args) {
    line += ' ';
    line += CronQuote(a);
  }
  line += ' ';
  line += kCronMarker;
  return line;
}

bool IsVelumCronLine(std::string_view line) {
  std::string trimmed = TrimSpace(line);
  return trimmed.size() >= kCronMarker.size() &&
         trimmed.compare(trimmed.size() - kCronMarker.size(), kCronMarker.size(), kCronMarker) ==
             0 &&
         trimmed[0] != '#';
}

CrontabChange WithVelumCronLine(std::string_view crontab, std::string_view line) {
  CrontabChange change;
  std::vector<std::string> lines = Split(crontab, "\n");
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const auto& l : lines) {
    if (IsVelumCronLine(l)) {
      change.hadVelumLine = true;
      continue;
    }
    change.text += l + "\n";
  }
  if (!line.empty()) change.text += std::string(line) + "\n";
  return change;
}

std::vector<std::string> SchtasksCreateArgs(ScheduleChoice choice,
                                            const ScheduledCommand& command) {
  std::string every = choice == ScheduleChoice::Weekly ? "WEEKLY" : "DAILY";
  return {"/Create", "/F",
          "/SC",     every,
          "/TN",     std::string(kScheduleName),
          "/TR",     JoinCommandLine(command.program, command.args)};
}

std::vector<std::string> SchtasksDeleteArgs() {
  return {"/Delete", "/F", "/TN", std::string(kScheduleName)};
}

std::vector<std::string> SchtasksQueryArgs() {
  return {"/Query", "/TN", std::string(kScheduleName)};
}

}  // namespace velum
