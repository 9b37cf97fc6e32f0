#include "commands/choices.h"

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "console/printers.h"
#include "firefox/profiles.h"
#include "firefox/version.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace velum {

bool VimModeEnabled() {
  if (GetEnvText("VIM_MODE") == "1") return true;
  if (GetEnvText("VIM_STYLE") == "1") return true;
  std::string editor = GetEnvText("EDITOR");
  if (editor.empty()) return false;
  std::string name = BaseName(editor);
  return name == "vim" || name == "nvim";
}

std::vector<std::string> apply(const std::function<std::string(const std::string&)>& f,
                               const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const auto& item : list) out.push_back(f(item));
  return out;
}

std::string prefixEachLine(const std::string& text, const std::string& prefix) {
  return Join(
      velum::apply([&](const std::string& line) { return prefix + line; }, Split(text, "\n")),
      "\n");
}

namespace {

// --profiles: entries in order, empty ones ignored; a relative entry lies in
// the profiles folder (--profiles-dir, else the default one), as the usage
// text promises.
Result<std::vector<std::string>> profilesFromOption(const Options& options,
                                                    const std::string& osName) {
  std::vector<std::string> paths;
  std::string profilesDir = options.Text("--profiles-dir");
  for (const auto& entry : Split(options.Text("--profiles"), ",")) {
    if (entry.empty()) continue;
    if (IsAbsolutePath(entry)) {
      paths.push_back(entry);
      continue;
    }
    if (profilesDir.empty()) {
      auto dir = DefaultProfilesDir(osName);
      if (!dir.ok()) {
        return Errorf(
            "couldn't get profile directories: %w",
            Errorf("couldn't get the profiles folder: %w. Try to use --profiles-dir", dir.error()));
      }
      profilesDir = *dir;
    }
    paths.push_back(JoinPaths(profilesDir, entry));
  }
  return paths;
}

Status reportIncompatibleProfiles(const Manifest& manifest, const std::vector<std::string>& paths,
                                  int level) {
  auto constraint = NewFirefoxVersionConstraint(manifest.FirefoxVersion);
  if (!constraint.ok()) {
    return Errorf("invalid firefox version constraint %q: %w", manifest.FirefoxVersion,
                  constraint.error());
  }
  struct Incompatible {
    FirefoxProfile profile;
    FirefoxVersion version;
  };
  std::vector<Incompatible> incompatible;
  for (const auto& path : paths) {
    FirefoxProfile profile = FirefoxProfileFromPath(path);
    ProfileVersion read = FirefoxVersionOf(profile);
    if (read.error) warn("Couldn't get firefox version for profile %s", path);
    if (!constraint->FulfilledBy(read.version)) incompatible.push_back({profile, read.version});
  }
  if (incompatible.empty()) return {};
  lic(kBullet, level + 1,
      "[yellow]This theme ensures compatibility with firefox [bold]%s[reset][yellow]. The "
      "following themes could be incompatible:",
      constraint->sentence);
  for (const auto& entry : incompatible) {
    lic(kBullet, level + 2, "%s [dim]([reset]version [blue][bold]%s[reset][dim])",
        entry.profile.String(), entry.version.String());
  }
  return {};
}

}  // namespace

Result<TargetProfiles> chooseTargetProfiles(const Options& options, const Manifest& manifest,
                                            int level, const std::string& osName) {
  TargetProfiles targets;
  if (!options.Text("--profiles").empty()) {
    auto paths = profilesFromOption(options, osName);
    if (!paths.ok()) return paths.error();
    targets.paths = std::move(*paths);
    return targets;
  }

  lic(kBullet, level, "Getting profiles");
  std::optional<std::string> profilesDir;
  if (!options.Text("--profiles-dir").empty()) profilesDir = options.Text("--profiles-dir");
  auto listed = ProfilePaths(osName, profilesDir);
  if (!listed.ok()) return Errorf("couldn't get profile directories: %w", listed.error());

  if (!manifest.FirefoxVersion.empty()) {
    Status reported = reportIncompatibleProfiles(manifest, *listed, level);
    if (!reported.ok()) return reported.error();
  }

  if (options.Bool("--all-profiles")) {
    lic(kBullet, level, "Selecting all profiles");
    targets.paths = *listed;
    return targets;
  }

  lic(kBullet, level, "Please select profiles to apply the theme on");
  auto choices = velum::apply(
      [](const std::string& path) { return FirefoxProfileFromPath(path).String(); }, *listed);
  for (const auto& chosen : AskMultiSelect("Select profiles", choices, VimModeEnabled())) {
    targets.paths.push_back(FirefoxProfileFromDisplayString(chosen, *listed).Path);
  }
  targets.noneSelected = targets.paths.empty();
  return targets;
}

VariantChoice chooseVariant(const Options& options, const Manifest& manifest, int level) {
  VariantChoice choice;
  choice.name = options.Text("VARIANT");
  auto variants = manifest.AvailableVariants();
  if (variants.empty() || !choice.name.empty()) return choice;
  lic(kBullet, level, "Please choose the theme's variant");
  choice.name = AskSelect("Install variant", variants, VimModeEnabled());
  choice.noneChosen = choice.name.empty();
  return choice;
}

namespace {

// An add-on page is opened only at an https:// address without spaces or
// control characters: anything else could reach Firefox as an option or a
// local file.
bool isOfferableAddon(const std::string& address) {
  if (!address.starts_with("https://") || address.size() == std::string_view("https://").size()) {
    return false;
  }
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return IsVisibleText(address);
}

}  // namespace

Status offerAddons(const std::vector<std::string>& addons, const std::vector<std::string>& targets,
                   int level) {
  // Every address is shown before the question; only https:// ones are
  // offered.
  std::vector<std::string> offered;
  lic(kBullet, level, "This theme suggests these add-ons:");
  for (const auto& address : addons) {
    lic(kBullet, level + 1, "%s", VisibleText(address));
  }
  for (const auto& address : addons) {
    if (isOfferableAddon(address)) {
      offered.push_back(address);
    } else {
      warn("Not opening the add-on address %s: only https:// addresses are opened.", address);
    }
  }
  size_t n = offered.size();
  if (n == 0) return {};
  std::string question = Sprintf("This theme suggests installing %d %s. Open %s?", n,
                                 n == 1 ? "addon" : "addons", n == 1 ? "its page" : "their pages");
  if (!AskYesNo(question, false)) return {};
  for (const auto& profile : targets) {
    lic(kBullet, level, "With profile %s", BaseName(profile));
    for (const auto& address : offered) {
      lic(kBullet, level + 1, "Opening [blue][bold]%s", address);
      lic(kBullet, level + 1, "[yellow]Waiting for you to close Firefox");
      ProcessSpec firefox{.program = "firefox", .args = {"-profile", profile, address}};
      ProcessResult run = RunProcess(firefox);
      if (!run.ok()) {
        return Errorf("couldn't open %q: while running %s: %w", address,
                      CommandLineText(run.path, firefox.args), run.error());
      }
    }
  }
  return {};
}

}  // namespace velum
