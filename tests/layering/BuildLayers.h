// The tree's layering rule, checked on what the build really uses.
#pragma once

#include <string>
#include <vector>

#include "IncludeLayers.h"

struct BuildPlaces {
    std::string sourceDir;  // the top of the tree
    std::string buildDir;  // a build folder of it, built with ninja
    std::string ninja;  // the ninja program
    std::string qtInclude;  // Qt's include folder (the one that holds QtCore/)
    bool sharedLinksChecked = true;  // shared libraries must be linked with --no-undefined
};

// Every place where a target of the build uses a unit its own may not (LayerRules.h), or leans on
// itself through a cycle of links, as the build saw it, whatever the source spelt:
// - each file the compiler read for each object (ninja's record of the dependency files), through
//   any include folder, symbolic link, forced include, generated header or directive spelling; a
//   file the build made that is a copy of a source of the tree counts as that source;
// - each folder a target searches for headers and each file it is made to include (-include,
//   -imacros), from its compile commands;
// - each library a target links directly (the targets file that cmake/BuildFacts.cmake writes),
//   followed through aliases and imported targets to what is really linked;
// - the objects a target's library or program takes from another target ($<TARGET_OBJECTS:...>),
//   from the link statements of build.ninja;
// - each symbol an object takes, undefined or weak, from another target's objects of the product,
//   which define it strongly or weakly (inline functions, template instantiations): this catches a
//   declaration written out by hand (extern, a forward-declared class, a template) that no include
//   shows;
// - each shared library or module whose link command, as ninja runs it, lets undefined names
//   through (no -Wl,--no-undefined or -z defs, or one cancelled later by -z undefs or
//   --unresolved-symbols=ignore-*), whose missing names would be found in whatever program loads
//   it.
// A module a program loads by name (dlopen, dlsym) is no link and is not held to the table here.
// Foundation reads and links no Qt. A violation's file is the target (or the object) and its text
// says what it uses; line is 0.
std::vector<IncludeViolation> FindBuildViolations(const BuildPlaces& places);
