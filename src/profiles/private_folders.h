#pragma once

namespace quorvel {

// The app's data folder holds the profiles' variables (often API keys), in profiles.json and in the generated
// scripts: it and the folders of those scripts are for the owner alone. Creates the data folder owner-only and
// takes away what others may do in it and in the scripts' folders; failures are ignored (the next start tries again).
void securePrivateFolders();

} // namespace quorvel
