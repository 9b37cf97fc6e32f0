#include "commands/get.h"

#include "console/printers.h"
#include "fetch/download.h"
#include "fetch/resolve.h"
#include "platform/fs.h"
#include "state/dirs.h"

namespace velum {

Status RunCommandGet(const Options& options) {
  std::string name = options.Text("THEME_NAME");
  if (Status st = MakeDirs(ConfigDir({"themes"}), 0777); !st.ok()) {
    return Errorf("couldn't create data directories: %w", st.error());
  }

  lic(kBullet, 0, "Resolving the theme's name");
  auto resolved = ResolveURL(name);
  if (!resolved.ok()) return Errorf("while resolving name %s: %w", name, resolved.error());

  lic(kBullet, 0, "Downloading the theme");
  auto manifest = Download(resolved->address, resolved->kind);
  if (!manifest.ok()) return manifest.error();

  lic(kCheck, 0, "Downloaded [blue][bold]%s[reset] [dim](to %s)", manifest->Name(),
      manifest->DownloadedTo);
  return {};
}

}  // namespace velum
