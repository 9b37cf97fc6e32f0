#include "state/chosen_options.h"

#include <yaml-cpp/yaml.h>

#include <functional>
#include <optional>

#include "platform/fs.h"
#include "state/dirs.h"
#include "state/set_aside.h"

namespace velum {

namespace {

constexpr FileMode kOptionsMode = 0666;

std::string optionsPath() {
  return ConfigDir({"options.yaml"});
}

std::optional<FileLock> lockOptions() {
  Result<FileLock> lock = FileLock::Acquire(optionsPath() + ".lock");
  if (!lock.ok()) return std::nullopt;
  return std::move(*lock);
}

Result<std::map<std::string, ChosenOptions>> readOptions() {
  const std::string path = optionsPath();
  Result<std::string> content = ReadFile(path);
  if (!content.ok()) {
    if (IsNotFound(content.error())) return std::map<std::string, ChosenOptions>{};
    return Errorf("while reading the options set: %w", content.error());
  }
  auto records = ParseChosenOptions(*content);
  if (!records) return Errorf("while reading the options set: %s is not a list of options", path);
  return *records;
}

Status changeOptions(const std::function<void(std::map<std::string, ChosenOptions>&)>& change) {
  std::optional<FileLock> lock = lockOptions();
  auto records = readOptions();
  if (!records.ok()) return records.error();
  change(*records);
  std::string path = optionsPath();
  Result<std::string> target = RealPath(path);
  Status written =
      AtomicWriteFile(target.ok() ? *target : path, EncodeChosenOptions(*records), kOptionsMode);
  if (!written.ok()) return Errorf("while writing the options set: %w", written.error());
  return {};
}

}  // namespace

Result<std::string> SetAsideChosenOptions() {
  std::optional<FileLock> lock = lockOptions();
  return SetAsideDamaged(optionsPath());
}

std::string EncodeChosenOptions(const std::map<std::string, ChosenOptions>& records) {
  if (records.empty()) return "";
  YAML::Emitter out;
  out << YAML::BeginMap;
  for (const auto& [profile, chosen] : records) {
    out << YAML::Key << YAML::DoubleQuoted << profile << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "theme" << YAML::Value << YAML::DoubleQuoted << chosen.theme;
    out << YAML::Key << "options" << YAML::Value << YAML::BeginMap;
    for (const auto& [name, setting] : chosen.values) {
      out << YAML::Key << YAML::DoubleQuoted << name << YAML::Value;
      if (setting.isSwitch) {
        out << YAML::TrueFalseBool << setting.on;
      } else {
        out << YAML::DoubleQuoted << setting.text;
      }
    }
    out << YAML::EndMap << YAML::EndMap;
  }
  out << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

std::optional<std::map<std::string, ChosenOptions>> ParseChosenOptions(const std::string& text) {
  std::map<std::string, ChosenOptions> records;
  try {
    YAML::Node root = YAML::Load(text);
    if (!root || root.IsNull()) return records;
    if (!root.IsMap()) return std::nullopt;
    for (const auto& entry : root) {
      const YAML::Node& body = entry.second;
      if (!body.IsMap()) return std::nullopt;
      ChosenOptions chosen;
      if (body["theme"]) chosen.theme = body["theme"].as<std::string>();
      const YAML::Node options = body["options"];
      if (options && !options.IsNull()) {
        if (!options.IsMap()) return std::nullopt;
        for (const auto& option : options) {
          const YAML::Node& value = option.second;
          if (!value.IsScalar()) return std::nullopt;
          OptionSetting setting;
          // A plain true or false is on/off; a quoted text stays a text.
          const std::string scalar = value.Scalar();
          if (value.Tag() != "!" && (scalar == "true" || scalar == "false")) {
            setting.isSwitch = true;
            setting.on = scalar == "true";
          } else {
            setting.text = scalar;
          }
          chosen.values[option.first.as<std::string>()] = setting;
        }
      }
      records[entry.first.as<std::string>()] = std::move(chosen);
    }
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
  return records;
}

Result<ChosenOptions> ChosenOptionsOf(const std::string& profileFullName) {
  auto all = AllChosenOptions();
  if (!all.ok()) return all.error();
  auto found = all->find(profileFullName);
  if (found == all->end()) return ChosenOptions{};
  return found->second;
}

Result<std::map<std::string, ChosenOptions>> AllChosenOptions() {
  std::optional<FileLock> lock = lockOptions();
  return readOptions();
}

Status RecordChosenOptions(const std::string& profileFullName, const ChosenOptions& chosen) {
  return changeOptions([&](auto& records) {
    if (chosen.values.empty()) {
      records.erase(profileFullName);
    } else {
      records[profileFullName] = chosen;
    }
  });
}

Status ForgetChosenOptions(const std::string& profileFullName) {
  return changeOptions([&](auto& records) { records.erase(profileFullName); });
}

Status RekeyChosenOptions(const std::map<std::string, std::string>& moves) {
  return changeOptions([&](auto& records) {
    for (const auto& [from, to] : moves) {
      auto found = records.find(from);
      if (found == records.end()) continue;
      if (!records.contains(to)) records[to] = found->second;
      records.erase(found);
    }
  });
}

}  // namespace velum
