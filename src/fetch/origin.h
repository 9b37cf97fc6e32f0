// Where a cached theme came from. Every download folder gets a small record
// of its address beside it (never inside, where the theme's own files could
// overwrite it); it moves with the folder into the cache. A theme root is
// reused only for the address it came from.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The record beside a folder: "." + its name + ".origin" in the same parent
// (theme and variant names never begin with ".").
std::string OriginRecordPath(const std::string& folder);

// Writes the address as the folder's origin.
Status RecordOrigin(const std::string& folder, const std::string& address);

// The address a folder was downloaded from: its record, or for a clone made
// before records were kept, the clone's "origin" remote; empty when unknown.
std::string OriginOf(const std::string& folder);

// Moves the record of `from` to be the record of `to` (a missing record is
// fine).
void MoveOriginRecord(const std::string& from, const std::string& to);

}  // namespace velum
