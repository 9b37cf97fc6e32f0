// The forges whose repositories can be fetched without git, as the zip
// archive they serve of any commit, branch or tag.
#pragma once

#include <string>

namespace velum {

enum class Forge {
  Unknown,
  GitHub,  // github.com: ADDRESS/archive/REF.zip
  GitLab,  // gitlab.com and gitlab.* hosts: ADDRESS/-/archive/REF/REPO-REF.zip
  Gitea,   // codeberg.org, gitea.com, gitea.* and forgejo.* hosts: ADDRESS/archive/REF.zip
};

// The forge of an http or https repository address, by its host; Unknown
// for other hosts and other kinds of address.
Forge ForgeOf(const std::string& address);

// "GitHub", "GitLab", "Gitea".
std::string ForgeName(Forge forge);

// The address of the forge's zip archive of `ref` (best a full commit id) of
// the repository at `address` (a trailing "/" or ".git" is dropped); empty
// for an unknown forge.
std::string ForgeArchiveAddress(Forge forge, const std::string& address, const std::string& ref);

}  // namespace velum
