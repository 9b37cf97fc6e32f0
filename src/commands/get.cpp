#include "commands/get.h"

#include "commands/fetch_theme.h"
#include "console/printers.h"

namespace velum {

Status RunCommandGet(const Options& options) {
  auto fetched = FetchTheme(options.Text("THEME_NAME"), 0);
  if (!fetched.ok()) return fetched.error();
  const Manifest& manifest = fetched->manifest;
  lic(kCheck, 0, "Downloaded [blue][bold]%s[reset] [dim](to %s)", manifest.Name(),
      manifest.DownloadedTo);
  return {};
}

}  // namespace velum
