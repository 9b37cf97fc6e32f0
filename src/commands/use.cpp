#include "commands/use.h"

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "commands/choices.h"
#include "commands/fetch_theme.h"
#include "console/presentation.h"
#include "console/printers.h"
#include "fetch/download.h"
#include "fetch/resolve.h"
#include "firefox/profiles.h"
#include "install/assets.h"
#include "install/backup.h"
#include "install/hooks.h"
#include "install/stylesheets.h"
#include "install/userjs.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/terminal.h"
#include "state/dirs.h"
#include "state/registry.h"
#include "state/settings.h"

namespace velum {

namespace {

// What a hook printed, between two empty lines, one level below its step.
void writeHookOutput(const std::string& output, int baseLevel) {
  std::string indent;
  for (int i = 0; i < baseLevel + 2; ++i) indent += "  ";
  WriteOut("\n" + prefixEachLine(VisibleText(TrimSpace(output)), indent) + "\n\n");
}

struct Installation {
  const Manifest& manifest;  // specialised to the variant
  const Variant& variant;
  const std::string& themeName;  // as the user typed it
  const std::string& osName;
  bool severalProfiles;
  int base;  // level of the per-profile heading
};

Status installIntoProfile(const Installation& in, const std::string& path) {
  FirefoxProfile profile = FirefoxProfileFromPath(path);
  int step = in.base + 1;
  if (in.severalProfiles) lic(kBullet, in.base, "With profile %s", BaseName(path));

  lic(kBullet, step, "Backing up the chrome/ folder");
  std::string chrome = JoinPaths(path, "chrome");
  if (Status s = RenameIfExists(chrome, JoinPaths(path, "chrome.bak")); !s.ok()) {
    return Errorf("while backing up chrome directory: %w", s.error());
  }

  if (!in.manifest.Run.Before.empty()) {
    lic(kBullet, step, "Running pre-install script");
    auto output = RunPreInstallHook(in.manifest, profile);
    if (!output.ok()) return Errorf("while running pre-install script: %w", output.error());
    writeHookOutput(*output, in.base);
  }

  if (Status s = MakeDir(chrome, 0700); !s.ok()) return s;

  lic(kBullet, step, "Installing the theme");
  if (Status s = InstallUserChrome(in.manifest, in.osName, in.variant, path); !s.ok()) {
    return Errorf("couldn't install userChrome.css: %w", s.error());
  }
  if (Status s = InstallUserContent(in.manifest, in.osName, in.variant, path); !s.ok()) {
    return Errorf("couldn't install userContent.css: %w", s.error());
  }
  if (Status s = InstallUserJS(in.manifest, in.osName, in.variant, path); !s.ok()) {
    return Errorf("couldn't install user.js: %w", s.error());
  }
  if (Status s = InstallAssets(in.manifest, in.osName, in.variant, path); !s.ok()) {
    return Errorf("couldn't install assets: %w", s.error());
  }

  if (!in.manifest.Run.After.empty()) {
    lic(kBullet, step, "Running post-install script");
    auto output = RunPostInstallHook(in.manifest, profile);
    if (!output.ok()) return Errorf("while running post-install script: %w", output.error());
    writeHookOutput(*output, in.base);
  }

  if (Status s = RegisterCurrentTheme(profile.FullName(), in.themeName); !s.ok()) {
    return Errorf("while registering current theme for profile %q: %w", BaseName(profile.Path),
                  s.error());
  }
  return {};
}

}  // namespace

Status RunCommandUse(const Options& options, int indent) {
  const std::string themeName = options.Text("THEME_NAME");
  const int P = indent;
  const std::string osName = OSName();

  auto fetched = FetchTheme(themeName, P);
  if (!fetched.ok()) return fetched.error();
  const ResolvedURL& resolved = fetched->resolved;
  const Manifest& M = fetched->manifest;

  intro(ThemeIntro{.name = M.Name(),
                   .tag = M.Tag,
                   .author = M.Author,
                   .downloadAt = M.DownloadAt,
                   .description = M.Description},
        P, DefaultGitHostBase());

  if (!options.Bool("--skip-manifest-source") && AskYesNo("Show the manifest source?", false)) {
    showSource(M.Name(), M.Raw);
  }

  auto targets = chooseTargetProfiles(options, M, P, osName);
  if (!targets.ok()) return targets.error();
  if (targets->noneSelected) return {};

  VariantChoice choice = chooseVariant(options, M, P);
  if (choice.noneChosen) return {};

  Variant R;
  if (auto it = M.Variants.find(choice.name); it != M.Variants.end()) R = it->second;
  VariantApplied applied = WithVariant(M, R);
  const Manifest& M2 = applied.manifest;

  if (applied.flags.switchBranch || applied.flags.reDownload) {
    lic(kBullet, P, "Downloading the variant");
    // A manifest fetched by shorthand or URL need not repeat its own address:
    // a branch variant then comes from where the theme itself came from.
    const std::string& repository = M2.DownloadAt.empty() ? resolved.address : M2.DownloadAt;
    d("re-downloading: new repo is %s", repository);
    auto variantAt = ResolveURL(repository);
    if (!variantAt.ok()) return Errorf("while resolving URL %s: %w", repository, variantAt.error());
    auto fetched = Download(variantAt->address, variantAt->kind, M2);
    if (!fetched.ok()) {
      return Errorf("couldn't download the variant at %s: %w", variantAt->address, fetched.error());
    }
  }

  for (const auto& [system, value] : M2.OSNames) {
    if (system == osName && value.empty()) {
      warn("This theme is marked as incompatible with %s. Things might not work.", osName);
    }
  }

  const auto& paths = targets->paths;
  Installation in{.manifest = M2,
                  .variant = R,
                  .themeName = themeName,
                  .osName = osName,
                  .severalProfiles = paths.size() > 1,
                  .base = paths.size() == 1 ? P - 1 : P};
  for (const auto& path : paths) {
    if (Status s = installIntoProfile(in, path); !s.ok()) return s;
  }

  if (!M2.Addons.empty()) {
    if (Status s = offerAddons(M2.Addons, paths, P); !s.ok()) return s;
  }

  if (Status s = ShowMessage(M2.Message); !s.ok()) {
    return Errorf("couldn't display the message: %w", s.error());
  }
  return {};
}

}  // namespace velum
