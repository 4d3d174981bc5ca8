/*
 * Builds folder-backed stores and keeps one of them, on the account's folder, for the whole
 * process.
 */
#include "platform/key_value_store.h"

#include "platform/file_ops.h"
#include "platform/linux/folder_key_value_store.h"

namespace quorvel {

KeyValueStore& KeyValueStore::defaultStore() {
    // Made on the first call, with the default settle time of 500 ms.
    static const std::unique_ptr<KeyValueStore> store = makeFolderKeyValueStore(cloudStoreFolder());
    return *store;
}

QString cloudStoreFolder() {
    return files::homePath() + QStringLiteral("/Library/Mobile Documents/Quorvel");
}

std::unique_ptr<KeyValueStore> makeFolderKeyValueStore(const QString& folder, std::chrono::milliseconds settleTime) {
    return std::make_unique<FolderKeyValueStore>(folder, settleTime);
}

} // namespace quorvel
