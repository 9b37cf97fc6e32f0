#include "commands/revision_choice.h"

#include <map>

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "console/printers.h"
#include "fetch/download.h"
#include "fetch/remote_heads.h"
#include "fetch/resolve.h"
#include "firefox/profile_version.h"
#include "firefox/profiles.h"

namespace velum {

namespace {

std::vector<RevisionGroup> asFetched(const Manifest& manifest,
                                     const std::vector<std::string>& paths) {
  return {RevisionGroup{.paths = paths, .manifest = manifest}};
}

std::string profileNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const auto& p : paths) names.push_back(VisibleText(BaseName(p)));
  return Join(names, ", ");
}

}  // namespace

Result<std::vector<RevisionGroup>> GroupByRevision(const Manifest& manifest,
                                                   const std::string& address, bool explicitRef,
                                                   const std::vector<std::string>& paths,
                                                   bool fresh, int level) {
  if (manifest.Revisions.empty() || explicitRef || paths.empty()) {
    return asFetched(manifest, paths);
  }
  auto scheme = ParseRevisionScheme(manifest.Revisions);
  if (!scheme.ok()) {
    warn("The theme's revisions can't be read (%s): every profile gets its default branch",
         VisibleText(scheme.error().text()));
    return asFetched(manifest, paths);
  }
  auto listings = ListRemotes({address});
  const Result<std::string>& listing = listings.at(address);
  if (!listing.ok()) {
    warn("Couldn't list the theme's revisions (%s): every profile gets its default branch",
         VisibleText(listing.error().text()));
    return asFetched(manifest, paths);
  }
  std::vector<Revision> revisions = RevisionsInListing(**scheme, *listing);

  std::vector<RevisionGroup> groups;
  std::map<std::string, size_t> byName;
  for (const auto& path : paths) {
    ProfileVersion version = FirefoxVersionOf(FirefoxProfileFromPath(path));
    RevisionChoice choice = ChooseRevision(revisions, version.error ? 0 : version.version.Major);
    auto [at, added] = byName.emplace(choice.name, groups.size());
    if (added) groups.push_back(RevisionGroup{.choice = choice, .manifest = manifest});
    groups[at->second].paths.push_back(path);
  }

  for (RevisionGroup& group : groups) {
    const std::string& name = group.choice.name;
    if (name.empty()) {
      lic(kBullet, level, "The default branch for %s: %s", profileNames(group.paths),
          VisibleText(group.choice.reason));
      continue;
    }
    lic(kBullet, level, "Revision [bold]%s[reset] for %s: %s", VisibleText(name),
        profileNames(group.paths), VisibleText(group.choice.reason));
    Manifest& m = group.manifest;
    if ((*scheme)->tags) {
      m.Tag = name;
    } else {
      m.Branch = name;
    }
    // Each revision has a folder of its own in the cache.
    m.CurrentVariantName = manifest.CurrentVariantName + "@" + name;
    m.DownloadedTo = ThemeCacheDir(m);
    auto fetched = Download(address, kKindGit, m, "", fresh);
    if (!fetched.ok()) {
      return Errorf("couldn't download revision %s of the theme: %w", name, fetched.error());
    }
    m.DownloadedTo = fetched->DownloadedTo;
  }
  return groups;
}

}  // namespace velum
