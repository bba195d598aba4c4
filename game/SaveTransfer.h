// SaveTransfer: the player's save as one file that moves to another device: every stored setting (coins,
// owned models, stages, best times, the options) and the ghosts of the best runs.
//
//     shoreline store export FILE      writes the save
//     shoreline store import FILE      reads it back in place of what the device holds
//
// The file is JSON: {"format": "shoreline-save", "version": 2, "settings": {"Money": 1500, ...},
// "ghosts": {"7": "<the ghost's bytes in base64>", ...}}. Version 1 (the settings alone, from before there
// were ghosts) is still read: it brings no ghosts, so the device keeps none.
//
// An import is checked whole before anything changes: the format, the version, every key and 32-bit value,
// every ghost's level and bytes (each must decode as a ghost). A file that fails any check changes nothing
// and says why. A good one replaces the device's save: keys it holds take its values, keys it lacks read 0
// again (as on a fresh device), its ghosts replace the device's. The settings are committed in one
// transaction with a full sync; the ghosts are written beside their places first and put in place after.
#pragma once

#include <string>

class GhostStore;
class StoredSettings;

struct SaveTransfer {
    static constexpr int currentVersion = 2;

    /** The save of `store` and `ghosts` as the text of a save file. */
    static std::string exportSave(const StoredSettings& store, const GhostStore& ghosts);
    /**
     * Replaces the save with the file's text; false (with the reason, nothing changed) when it does not
     * validate or cannot be committed.
     */
    static bool importSave(const std::string& text, StoredSettings& store, GhostStore& ghosts,
                           std::string& error);
};
