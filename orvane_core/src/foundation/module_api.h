#pragma once

// Marks a function that a module loaded beside the application image calls: the image exports it
// (with its name listed in orvane_general/app_exports.map); everything else of ours stays hidden.
#define ORVANE_MODULE_API __attribute__((visibility("default")))
