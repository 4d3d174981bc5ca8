/*
 * Holds the fixed list of ready-made servers that can be added in the editor. Two small helpers
 * build the server objects, one for local commands and one for remote URLs, in the members
 * MCPDraft reads. The list is built once and shared; offeredFor hands out a copy cut down to what
 * the chosen target can run. Nothing here writes a file: a preset's object first becomes an
 * unsaved draft.
 */
#include "setup/mcp/mcp_presets.h"

#include <QJsonArray>
#include <QStringList>

namespace quorvel {
namespace {

// Addresses and names the presets are filled with; the example ones lie on reserved example domains.
const QString githubServerURL = QStringLiteral("https://api.githubcopilot.com/mcp/");
// Goes into the draft as it stands, as do the example host and URL below; nothing swaps them for
// real values, so the user has to edit them before the server can work.
const QString githubTokenPlaceholder = QStringLiteral("Bearer YOUR_GITHUB_TOKEN");
const QString exampleSSHHost = QStringLiteral("server.example.com");
const QString exampleRemoteURL = QStringLiteral("https://mcp.example.com/mcp");

// There is no "type" or "url", which is what makes the draft open as stdio. Each argument is a
// string of its own: "-y" and the package name in one string would reach the program as a single
// argument.
QJsonObject command(const QString& program, const QStringList& arguments) {
    return QJsonObject{{QStringLiteral("command"), program},
                       {QStringLiteral("args"), QJsonArray::fromStringList(arguments)}};
}

// The "url" member is also what offeredFor goes by, so a preset built here is left out for Claude
// Desktop without further marking.
QJsonObject remote(const QString& url) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("http")}, {QStringLiteral("url"), url}};
}

QList<MCPPreset> makePresets() {
    // Put together ahead of the list because it needs "headers" on top of what remote gives. They
    // have the nested form that MCPDraft turns into one row per header.
    QJsonObject github = remote(githubServerURL);
    github.insert(QStringLiteral("headers"), QJsonObject{{QStringLiteral("Authorization"), githubTokenPlaceholder}});
    return {
        {QStringLiteral("filesystem"), QStringLiteral("Filesystem"),
         QStringLiteral("Let Claude read and write files in folders you choose."), QStringLiteral("folder"),
         command(QStringLiteral("npx"),
                 {QStringLiteral("-y"), QStringLiteral("@modelcontextprotocol/server-filesystem"),
                  QStringLiteral("/Users/you/Projects")}),
         QStringLiteral("Replace the last argument with the folder to allow.")},
        {QStringLiteral("playwright"), QStringLiteral("Playwright"),
         QStringLiteral("Control a real browser: open pages, click, fill forms, take screenshots."),
         QStringLiteral("safari"), command(QStringLiteral("npx"), {QStringLiteral("@playwright/mcp@latest")}),
         std::nullopt},
        {QStringLiteral("context7"), QStringLiteral("Context7"),
         QStringLiteral("Up-to-date documentation for libraries and frameworks."), QStringLiteral("books.vertical"),
         command(QStringLiteral("npx"), {QStringLiteral("-y"), QStringLiteral("@upstash/context7-mcp")}), std::nullopt},
        {QStringLiteral("fetch"), QStringLiteral("Fetch"),
         QStringLiteral("Download a web page and hand it to Claude as clean text."), QStringLiteral("arrow.down.doc"),
         command(QStringLiteral("uvx"), {QStringLiteral("mcp-server-fetch")}),
         QStringLiteral("Needs uv installed (brew install uv).")},
        {QStringLiteral("memory"), QStringLiteral("Memory"),
         QStringLiteral("A small knowledge graph Claude can save facts to between chats."), QStringLiteral("brain"),
         command(QStringLiteral("npx"), {QStringLiteral("-y"), QStringLiteral("@modelcontextprotocol/server-memory")}),
         std::nullopt},
        {QStringLiteral("ssh"), QStringLiteral("SSH (remote server)"),
         QStringLiteral("Let Claude run commands on a server over SSH. Use a key and a limited user, never root."),
         QStringLiteral("server.rack"),
         command(QStringLiteral("npx"), {QStringLiteral("-y"), QStringLiteral("ssh-mcp"),
                                         QStringLiteral("--host=") + exampleSSHHost, QStringLiteral("--port=22"),
                                         QStringLiteral("--user=deploy"), QStringLiteral("--key=~/.ssh/id_ed25519")}),
         QStringLiteral("Replace the host, user and key path. For a password, add an environment variable "
                        "SSH_MCP_PASSWORD instead of putting it in the arguments.")},
        {QStringLiteral("github"), QStringLiteral("GitHub (remote)"),
         QStringLiteral("Issues, pull requests and repos through GitHub's hosted server."),
         QStringLiteral("chevron.left.forwardslash.chevron.right"), github,
         QStringLiteral("Paste a GitHub personal access token in the header.")},
        {QStringLiteral("command"), QStringLiteral("Custom command"),
         QStringLiteral("Any local server started with a command (npx, uvx, node, python…)."),
         QStringLiteral("terminal"),
         command(QStringLiteral("npx"), {QStringLiteral("-y"), QStringLiteral("package-name")}), std::nullopt},
        {QStringLiteral("remote"), QStringLiteral("Custom remote URL"),
         QStringLiteral("A server you reach over the internet, with optional headers for sign-in."),
         QStringLiteral("network"), remote(exampleRemoteURL), std::nullopt},
    };
}

} // namespace

const QList<MCPPreset>& MCPPreset::all() {
    // Built at the first call, when the constants above are normally ready; a static initialiser
    // in another source file must not call this, since the order between files is not fixed. The
    // reference stays good until the program ends.
    static const QList<MCPPreset> presets = makePresets();
    return presets;
}

QList<MCPPreset> MCPPreset::offeredFor(MCPTarget target) {
    // Removing from this copy leaves the shared list whole, so a later call for another target
    // still gets all the presets.
    QList<MCPPreset> presets = all();
    // Looks at the object rather than at a list of keys. Of the nine presets, "github" and
    // "remote" have a "url", which leaves seven for Claude Desktop, in the same order.
    if (target == MCPTarget::desktop)
        presets.removeIf([](const MCPPreset& preset) { return preset.dict.contains(QStringLiteral("url")); });
    return presets;
}

} // namespace quorvel
