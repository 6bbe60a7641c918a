// The local store's bridge methods: generic records (`records.*`), the per-collection accessors (`scenes.*`,
// `outlines.*`, `characters.*`, `locations.*`, `props.*`, `notes.*`, `scriptMetadata.*`, `userPreferences.*`),
// projects and scripts (`projects.*`, `scripts.*`) and the key-value store (`kv.*`).
//
// Expected failures answer "failed" with the cause; a save without an id throws, which the table answers as
// "internal" with the message ("Script ID is required", ...). Lists of scripts leave out the content (load one
// script for it), so a project tree never carries megabytes of documents.
#pragma once

#include "engine/bridge/MethodTable.hpp"
#include "engine/app/AppServices.hpp"

namespace varlune::bridge {

void registerStoreMethods(MethodTable& table, app::AppServices& services);

}  // namespace varlune::bridge
