// Which stored scene or outline record a freshly computed one is. A computed id hashes the heading's number and text
// (an outline's level, title and position), so on its own every move, insertion above or retitling would make a new
// record and lose what the writer set on the old one (its colour, the notes filed under it). Before the records are
// planned, each computed scene and outline takes the id of the stored record it continues:
//
// 1. Same heading text: the k-th computed scene with a title takes the k-th stored scene with that title, in the
//    stored order. A reorder stores its records in the new order, so equal titles stay with their own scenes.
// 2. A retitled heading: a computed scene left over takes the stored record that follows the stored record of the
//    scene before it (the first stored record for the first scene), when that one is left over too.
// 3. Anything else is new and keeps its computed id (made unique against the carried ones).
//
// Outlines follow the same rules with "level and title" in place of the title.
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/app/DerivedRecords.hpp"

#include <map>
#include <string>

namespace varlune::app {

// Rewrites the ids of `lists.scenes` and `lists.outlines` to the stored records they continue, and the scene ids of
// `sceneOfComment` (commentId -> scene id) with them.
void carryRecordIdentities(analysis::EntityLists& lists, const StoredDerived& stored,
                           std::map<std::string, std::string>& sceneOfComment);

}  // namespace varlune::app
