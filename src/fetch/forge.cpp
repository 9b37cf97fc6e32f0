#include "fetch/forge.h"

#include "base/text.h"
#include "fetch/transfer_watch.h"

namespace velum {

namespace {

// The address without a trailing "/" or ".git".
std::string repositoryPath(std::string address) {
  while (address.ends_with("/")) address.pop_back();
  if (address.ends_with(".git")) address.resize(address.size() - 4);
  return address;
}

}  // namespace

Forge ForgeOf(const std::string& address) {
  if (!address.starts_with("https://") && !address.starts_with("http://")) return Forge::Unknown;
  std::string host = ToLowerSimple(HostOf(address));
  if (host == "github.com" || host == "www.github.com") return Forge::GitHub;
  if (host == "gitlab.com" || host.starts_with("gitlab.")) return Forge::GitLab;
  if (host == "codeberg.org" || host == "gitea.com" || host.starts_with("gitea.") ||
      host.starts_with("forgejo.")) {
    return Forge::Gitea;
  }
  return Forge::Unknown;
}

std::string ForgeName(Forge forge) {
  switch (forge) {
    case Forge::GitHub: return "GitHub";
    case Forge::GitLab: return "GitLab";
    case Forge::Gitea: return "Gitea";
    case Forge::Unknown: break;
  }
  return "";
}

std::string ForgeArchiveAddress(Forge forge, const std::string& address, const std::string& ref) {
  std::string repository = repositoryPath(address);
  switch (forge) {
    case Forge::GitHub:
    case Forge::Gitea: return repository + "/archive/" + ref + ".zip";
    case Forge::GitLab: {
      std::string name = repository.substr(repository.rfind('/') + 1);
      return repository + "/-/archive/" + ref + "/" + name + "-" + ref + ".zip";
    }
    case Forge::Unknown: break;
  }
  return "";
}

}  // namespace velum
