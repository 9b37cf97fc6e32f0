// Git's pack files (version 2 and 3): the objects a server sends, each
// compressed with zlib, some as deltas against another object of the pack
// (by its offset or by its name). Every size and count a pack declares is
// checked against limits before anything is allocated for it, so a server
// can't make velum read past the pack, loop or run out of memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velum {

enum class GitObjectType { Commit = 1, Tree = 2, Blob = 3, Tag = 4 };

struct GitObject {
  GitObjectType type = GitObjectType::Blob;
  std::string data;
};

struct PackLimits {
  uint32_t maxObjects = 1 << 20;
  uint64_t maxObjectBytes = 64 << 20;  // one object, or one delta, unpacked
  uint64_t maxTotalBytes = 512 << 20;  // all of them together
  int maxDeltaChain = 5000;            // deltas on deltas
  // What a pack may unpack to, by its own size: at most maxRatio times as
  // much (real packs stay far below), or minRatioBytes for a small pack.
  // Each object's and delta's declared size is checked against what is left
  // before it is inflated or applied, so a bomb is refused early.
  uint64_t maxRatio = 200;
  uint64_t minRatioBytes = 32 << 20;
};

// "commit", "tree", "blob", "tag".
std::string_view GitObjectTypeName(GitObjectType type);

// The name git gives an object: the SHA-1 of "TYPE SIZE\0" and its data.
std::string GitObjectId(const GitObject& object);

// Every object of the pack, deltas applied, by name (40 hexadecimal
// digits). An error for a pack that is cut short, damaged (its checksum,
// a zlib stream, a delta that does not fit its base), refers to an object it
// does not hold, or goes past the limits.
Result<std::map<std::string, GitObject>> ReadPack(std::string_view pack,
                                                  const PackLimits& limits = {});

}  // namespace velum
