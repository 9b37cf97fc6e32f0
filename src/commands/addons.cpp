#include "commands/addons.h"

#include <string_view>

#include "base/paths.h"
#include "base/visible.h"
#include "console/printers.h"
#include "firefox/firefox_program.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace velum {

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
      ProcessSpec firefox{.program = FirefoxToStart(), .args = {"-profile", profile, address}};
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
