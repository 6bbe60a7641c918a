// One calculation of a script's entities: a single walk over the flattened document that yields its scenes,
// outline entries, characters, locations and (always none) props, with identifiers that depend only on the script
// and the entity's key, so the same document gives the same lists on every machine and every time.
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/analysis/entities/FlattenedItems.hpp"
#include "engine/document/Node.hpp"

#include <string_view>

namespace varlune::analysis {

// Identifier of an entity: generateId with the prefix ("scene", "outline", "char", "loc", "prop"), the key as the
// name and the script id as the scope.
std::string entityId(std::string_view prefix, std::string_view key, std::string_view scriptId);

// The lists for a flattened document.
EntityLists calculateEntities(const std::vector<FlattenedItem>& items, std::string_view scriptId);
// The lists for a document tree (importers hand their trees straight in).
EntityLists calculateEntities(const document::Document& document, std::string_view scriptId);
// The lists for a stored document text: empty lists for an empty text, and for a text that cannot be read (logged
// as an error), since no part of an unreadable document is used.
EntityLists calculateEntities(std::string_view storedDocument, std::string_view scriptId);

}  // namespace varlune::analysis
