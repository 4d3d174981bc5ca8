/*
 * Holds agentLoadProblem to what Claude Code was seen to do with the same agent files. Tables pair
 * a file's text with whether it loaded, and an empty optional from agentLoadProblem stands for
 * "loads"; further tests cover the length of names, the limits on large blocks and the line given
 * in a message. One test goes a level lower and calls readYamlTopLevel on a bare front matter
 * block, to bound the work done on merged anchors. That test and the table of corner cases both
 * take their texts from fanningMerges.
 */
#include "setup/agents/agent_names.h"
#include "setup/agents/yaml_top_level.h"

#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Each row is a whole agent file and whether Claude Code itself listed that agent when the file lay alone in its
// agents folder (`claude -p --agent nosuchagent hi` names the agents it loaded).
TEST(AgentLoad, JudgesEachFileAsClaudeCodeDid) {
    // The rows are observations, not rules worked out from YAML. A plain value such as `a: b`
    // isn't valid YAML after a key, yet that file loads, and `- a: b` loads while `- d` does not.
    // The rows fit a second reading that accepts such values on unindented keys made of letters,
    // dashes and underscores: `x_y: a: b` and `-x: a: b` pass, while `x1: a: b`, `x.y: a: b` and
    // an indented `description: a: b` fail. A change that makes the reading more regular will
    // therefore break rows.
    struct Case {
        // Printed when a row fails, so it should stay unique enough to find the row. The "mid-"
        // labels quote the character set between "a" and "b" in a value that starts with a dash.
        const char* what;
        // Bytes outside ASCII are written in octal because such an escape ends after three digits.
        // In "pr\303\274fer" the "f" stays a letter, whereas a hexadecimal escape would take it,
        // and the "e" after it, as further digits.
        const char* text;
        // True expects an empty optional. Both name and description must come out as non-empty
        // strings: `12`, `true`, `null` and `[a]` are refused, while `yes`, `0b1`, `2025-01-01`
        // and `"12"` pass. A string of blanks counts as non-empty. A name is also refused when it
        // holds a colon or starts with a dash, quoted or not, yet `" -foo"` passes because its
        // first character is a blank.
        bool loads;
    };
    // Many rows pin down where the front matter begins and ends. The opening line must be the
    // first one and hold three dashes with nothing but blanks after them, so `----` and `--- x`
    // fail. The end is looser: the next three dashes close the block wherever they stand. That is
    // why `description: a---b` still loads, with the name already read, while `description: a ---
    // b` placed before the name fails, as the name then falls outside the block. A line of three
    // dots doesn't close it.
    const Case cases[]{
        {"wrapped-unindented", "---\nname: foo\ndescription: one\ntwo\n---\nbody\n", false},
        {"wrapped-indented", "---\nname: foo\ndescription: one\n  two\n---\nbody\n", true},
        {"name-no-blank", "---\nname:foo\ndescription: d\n---\nbody\n", false},
        {"desc-no-blank", "---\nname: foo\ndescription:d\n---\nbody\n", false},
        {"quoted-and-more", "---\nname: foo\ndescription: \"Quoted\" and more\n---\nbody\n", false},
        {"hash", "---\nname: foo\ndescription: #d\n---\nbody\n", false},
        {"dash", "---\nname: foo\ndescription: - d\n---\nbody\n", false},
        {"question", "---\nname: foo\ndescription: ? d\n---\nbody\n", false},
        {"colon-end", "---\nname: foo\ndescription: d:\n---\nbody\n", false},
        {"colon-mid", "---\nname: foo\ndescription: a: b\n---\nbody\n", true},
        {"colon-nospace", "---\nname: foo\ndescription: a:b\n---\nbody\n", true},
        {"unclosed-quote", "---\nname: foo\ndescription: \"d\n---\nbody\n", false},
        {"desc-number", "---\nname: foo\ndescription: 12\n---\nbody\n", false},
        {"desc-bool", "---\nname: foo\ndescription: true\n---\nbody\n", false},
        {"desc-yes", "---\nname: foo\ndescription: yes\n---\nbody\n", true},
        {"desc-map", "---\nname: foo\ndescription:\n  a: b\n---\nbody\n", false},
        {"desc-null", "---\nname: foo\ndescription: null\n---\nbody\n", false},
        {"desc-tilde", "---\nname: foo\ndescription: ~\n---\nbody\n", false},
        {"desc-empty", "---\nname: foo\ndescription:\n---\nbody\n", false},
        {"desc-empty-quoted", "---\nname: foo\ndescription: \"\"\n---\nbody\n", false},
        {"desc-blanks-quoted", "---\nname: foo\ndescription: \"  \"\n---\nbody\n", true},
        {"tag-str", "---\nname: foo\ndescription: !!str 12\n---\nbody\n", true},
        {"anchor", "---\nname: foo\ndescription: &a d\n---\nbody\n", true},
        {"alias", "---\nx: &a d\nname: foo\ndescription: *a\n---\nbody\n", true},
        {"indented-alike", "---\n  name: foo\n  description: d\n---\nbody\n", true},
        {"at-start", "---\nname: foo\ndescription: @d\n---\nbody\n", true},
        {"at-with-colon", "---\nname: foo\ndescription: @d: e\n---\nbody\n", true},
        {"backtick-quoted-more", "---\nname: foo\ndescription: `d` and \"x\" more\n---\nbody\n", true},
        {"percent", "---\nname: foo\ndescription: %d\n---\nbody\n", true},
        {"pipe", "---\nname: foo\ndescription: |\n  d\n---\nbody\n", true},
        {"folded", "---\nname: foo\ndescription: >\n  d\n  e\n---\nbody\n", true},
        {"tab-indent-key", "---\nname: foo\n\tdescription: d\n---\nbody\n", false},
        {"tab-value", "---\nname: foo\ndescription:\td\n---\nbody\n", true},
        {"flow-seq", "---\nname: foo\ndescription: [a]\n---\nbody\n", false},
        {"flow-map", "---\nname: foo\ndescription: {a: b}\n---\nbody\n", false},
        {"brace-unclosed", "---\nname: foo\ndescription: {a\n---\nbody\n", true},
        {"dup-key", "---\nname: foo\ndescription: d\ndescription: e\n---\nbody\n", true},
        {"dup-name", "---\nname: foo\nname: bar\ndescription: d\n---\nbody\n", true},
        {"comment-line", "---\n# c\nname: foo\ndescription: d\n---\nbody\n", true},
        {"name-number", "---\nname: 12\ndescription: d\n---\nbody\n", false},
        {"name-quoted-number", "---\nname: \"12\"\ndescription: d\n---\nbody\n", true},
        {"name-bool", "---\nname: true\ndescription: d\n---\nbody\n", false},
        {"name-yes", "---\nname: yes\ndescription: d\n---\nbody\n", true},
        {"name-null", "---\nname: null\ndescription: d\n---\nbody\n", false},
        {"name-colon", "---\nname: \"a:b\"\ndescription: d\n---\nbody\n", false},
        {"name-dash", "---\nname: -foo\ndescription: d\n---\nbody\n", false},
        {"name-dash-quoted", "---\nname: \"-foo\"\ndescription: d\n---\nbody\n", false},
        {"name-space", "---\nname: foo bar\ndescription: d\n---\nbody\n", true},
        {"name-upper", "---\nname: Foo\ndescription: d\n---\nbody\n", true},
        {"name-slash", "---\nname: a/b\ndescription: d\n---\nbody\n", true},
        {"name-dot", "---\nname: a.b\ndescription: d\n---\nbody\n", true},
        {"name-underscore", "---\nname: a_b\ndescription: d\n---\nbody\n", true},
        {"name-trailing-dash", "---\nname: foo-\ndescription: d\n---\nbody\n", true},
        {"name-unicode", "---\nname: f\303\251\ndescription: d\n---\nbody\n", true},
        {"name-missing", "---\ndescription: d\n---\nbody\n", false},
        {"name-date", "---\nname: 2025-01-01\ndescription: d\n---\nbody\n", true},
        {"name-float", "---\nname: 1.5\ndescription: d\n---\nbody\n", false},
        {"name-1e3", "---\nname: 1e3\ndescription: d\n---\nbody\n", false},
        {"name-hex", "---\nname: 0x1F\ndescription: d\n---\nbody\n", false},
        {"name-dot-inf", "---\nname: .inf\ndescription: d\n---\nbody\n", false},
        {"name-tag-str", "---\nname: !!str 12\ndescription: d\n---\nbody\n", true},
        {"name-dashdash", "---\nname: a--b\ndescription: d\n---\nbody\n", true},
        {"name-at", "---\nname: \"@x\"\ndescription: d\n---\nbody\n", true},
        {"name-empty-quoted", "---\nname: \"\"\ndescription: d\n---\nbody\n", false},
        {"name-blanks-quoted", "---\nname: \"  \"\ndescription: d\n---\nbody\n", true},
        {"desc-single-quoted", "---\nname: foo\ndescription: 'it''s'\n---\nbody\n", true},
        {"doc-end-inside", "---\nname: foo\ndescription: d\n...\n---\nbody\n", true},
        {"directive", "---\n%YAML 1.2\n---\nname: foo\ndescription: d\n---\nbody\n", false},
        {"unclosed", "---\nname: foo\ndescription: d\nbody\n", false},
        {"closed-dots", "---\nname: foo\ndescription: d\n...\nbody\n", false},
        {"open-x", "--- x\nname: foo\ndescription: d\n---\nbody\n", false},
        {"open-4", "----\nname: foo\ndescription: d\n---\nbody\n", false},
        {"close-4", "---\nname: foo\ndescription: d\n----\nbody\n", true},
        {"close-x", "---\nname: foo\ndescription: d\n--- x\nbody\n", true},
        {"open-trailing-space", "--- \nname: foo\ndescription: d\n---\nbody\n", true},
        {"close-trailing-space", "---\nname: foo\ndescription: d\n--- \nbody\n", true},
        {"crlf", "---\r\nname: foo\r\ndescription: d\r\n---\r\nbody\r\n", true},
        {"bom", "\357\273\277---\nname: foo\ndescription: d\n---\nbody\n", true},
        {"leading-blank-line", "\n---\nname: foo\ndescription: d\n---\nbody\n", false},
        {"close-eof", "---\nname: foo\ndescription: d\n---", true},
        {"empty-body", "---\nname: foo\ndescription: d\n---\n", true},
        {"no-front", "name: foo\ndescription: d\n", false},
        {"close-indented", "---\nname: foo\ndescription: d\n  ---\nbody\n", true},
        {"second-block", "---\nname: foo\ndescription: d\n---\nbody\n---\nname: bar\n---\n", true},
        {"dash-colon", "---\nname: foo\ndescription: - a: b\n---\nbody\n", true},
        {"q-colon", "---\nname: foo\ndescription: ? a: b\n---\nbody\n", true},
        {"colon-end-space", "---\nname: foo\ndescription: d: \n---\nbody\n", true},
        {"colon-end-more", "---\nname: foo\ndescription: d: e:\n---\nbody\n", true},
        {"quoted-colon", "---\nname: foo\ndescription: \"x\": y\n---\nbody\n", true},
        {"hash-colon", "---\nname: foo\ndescription: a #b: c\n---\nbody\n", true},
        {"bang", "---\nname: foo\ndescription: !d\n---\nbody\n", false},
        {"amp", "---\nname: foo\ndescription: &d\n---\nbody\n", false},
        {"star", "---\nname: foo\ndescription: *d\n---\nbody\n", true},
        {"pipe-d", "---\nname: foo\ndescription: |d\n---\nbody\n", true},
        {"gt-d", "---\nname: foo\ndescription: >d\n---\nbody\n", true},
        {"sq-unclosed", "---\nname: foo\ndescription: 'd\n---\nbody\n", false},
        {"bracket-open", "---\nname: foo\ndescription: [d\n---\nbody\n", true},
        {"bracket-close", "---\nname: foo\ndescription: ]d\n---\nbody\n", true},
        {"brace-close", "---\nname: foo\ndescription: }d\n---\nbody\n", true},
        {"comma", "---\nname: foo\ndescription: ,d\n---\nbody\n", true},
        {"eq", "---\nname: foo\ndescription: =d\n---\nbody\n", true},
        {"lt", "---\nname: foo\ndescription: <d\n---\nbody\n", true},
        {"other-key-colon", "---\nx: a: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"other-key-dash", "---\nx: - a\nname: foo\ndescription: d\n---\nbody\n", false},
        {"name-at-plain", "---\nname: @foo\ndescription: d\n---\nbody\n", true},
        {"colon-mid-cont", "---\nname: foo\ndescription: a: b\n  c\n---\nbody\n", false},
        {"desc-before-name-colon", "---\ndescription: a: b\nname: foo\n---\nbody\n", true},
        {"dash-key", "---\nname: foo\ndescription: d\n- x\n---\nbody\n", false},
        {"at-and-dash", "---\nname: foo\ndescription: @d\nx: - a\n---\nbody\n", false},
        {"comma-colon", "---\nname: foo\ndescription: a, b: c\n---\nbody\n", true},
        {"star-colon", "---\nname: foo\ndescription: *d: e\n---\nbody\n", true},
        {"desc-colon-quoted-inside", "---\nname: foo\ndescription: a: \"b\"\n---\nbody\n", true},
        {"desc-quote-mid", "---\nname: foo\ndescription: a \"b\" c\n---\nbody\n", true},
        {"tab-after-colon-special", "---\nname: foo\ndescription:\ta: b\n---\nbody\n", true},
        {"key-indented-colon", "---\nname: foo\n  description: a: b\n---\nbody\n", false},
        {"desc-backslash", "---\nname: foo\ndescription: a: b\\c\n---\nbody\n", true},
        {"name-number-and-broken", "---\nname: 12\ndescription: a: b\n---\nbody\n", false},
        {"dup-colon", "---\nname: foo\ndescription: a: b\ndescription: c: d\n---\nbody\n", true},
        {"flow-seq-broken", "---\nname: foo\ndescription: [a, b\n---\nbody\n", true},
        {"desc-at-number", "---\nname: foo\ndescription: 12\nx: @y\n---\nbody\n", false},
        {"desc-bool-broken", "---\nname: foo\ndescription: true\nx: a: b\n---\nbody\n", false},
        {"desc-map-broken", "---\nname: foo\ndescription:\n  k: v\nx: a: b\n---\nbody\n", false},
        {"empty-block", "---\n\n---\nbody\n", false},
        {"only-comment", "---\n# x\n---\nbody\n", false},
        {"block-scalar-name", "---\nname: |\n  foo\ndescription: d\n---\nbody\n", true},
        {"name-folded", "---\nname: >-\n  foo\ndescription: d\n---\nbody\n", true},
        {"wrapped-unindented-at", "---\nname: foo\ndescription: @one\ntwo\n---\nbody\n", false},
        {"wrapped-unindented-colon", "---\nname: foo\ndescription: one: x\ntwo\n---\nbody\n", false},
        {"desc-many-lines-indented", "---\nname: foo\ndescription: one\n two\n three\n---\nbody\n", true},
        {"lazy-close", "---\nname: foo\ndescription: a---b\n---\nbody\n", true},
        {"lazy-close-2", "---\ndescription: a --- b\nname: foo\n---\nbody\n", false},
        {"close-dashes-in-key", "---\nname: foo\n---x: 1\ndescription: d\n---\nbody\n", false},
        {"open-tab", "---\t\nname: foo\ndescription: d\n---\nbody\n", true},
        {"open-cr-only", "---\rname: foo\rdescription: d\r---\rbody\r", false},
        {"close-no-newline-body", "---\nname: foo\ndescription: d\n---body\n", true},
        {"mid-0-'{'", "---\nname: foo\ndescription: - a{b\n---\nbody\n", true},
        {"mid-1-'}'", "---\nname: foo\ndescription: - a}b\n---\nbody\n", true},
        {"mid-2-'['", "---\nname: foo\ndescription: - a[b\n---\nbody\n", true},
        {"mid-3-']'", "---\nname: foo\ndescription: - a]b\n---\nbody\n", true},
        {"mid-4-','", "---\nname: foo\ndescription: - a,b\n---\nbody\n", false},
        {"mid-5-'|'", "---\nname: foo\ndescription: - a|b\n---\nbody\n", true},
        {"mid-6-'>'", "---\nname: foo\ndescription: - a>b\n---\nbody\n", true},
        {"mid-7-'*'", "---\nname: foo\ndescription: - a*b\n---\nbody\n", true},
        {"mid-8-'@'", "---\nname: foo\ndescription: - a@b\n---\nbody\n", true},
        {"mid-9-'`'", "---\nname: foo\ndescription: - a`b\n---\nbody\n", true},
        {"mid-10-'%'", "---\nname: foo\ndescription: - a%b\n---\nbody\n", true},
        {"mid-11-'&'", "---\nname: foo\ndescription: - a&b\n---\nbody\n", true},
        {"mid-12-'!'", "---\nname: foo\ndescription: - a!b\n---\nbody\n", true},
        {"mid-13-'#'", "---\nname: foo\ndescription: - a#b\n---\nbody\n", true},
        {"mid-14-'?'", "---\nname: foo\ndescription: - a?b\n---\nbody\n", false},
        {"mid-15-':'", "---\nname: foo\ndescription: - a:b\n---\nbody\n", false},
        {"mid-16-\"'\"", "---\nname: foo\ndescription: - a'b\n---\nbody\n", false},
        {"mid-17-'\"'", "---\nname: foo\ndescription: - a\"b\n---\nbody\n", false},
        {"mid-29-' #'", "---\nname: foo\ndescription: - a #b\n---\nbody\n", true},
        {"indented-broken", "---\n  name: foo\n  description: a: b\n---\nbody\n", false},
        {"key-underscore", "---\nx_y: a: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"key-dash", "---\nx-y: a: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"key-space", "---\nx y: a: b\nname: foo\ndescription: d\n---\nbody\n", false},
        {"key-digit", "---\n1x: a: b\nname: foo\ndescription: d\n---\nbody\n", false},
        {"key-upper", "---\nX: a: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"key-quoted", "---\n\"x\": a: b\nname: foo\ndescription: d\n---\nbody\n", false},
        {"key-tab", "---\nx:\ta: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"key-nospace-value", "---\nx:a: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"unknown-tag-other", "---\nx: !foo y\nname: foo\ndescription: d\n---\nbody\n", true},
        {"unknown-tag-desc", "---\nname: foo\ndescription: !foo y\n---\nbody\n", true},
        {"int-tag-desc", "---\nname: foo\ndescription: !!int 3\n---\nbody\n", false},
        {"name-brace", "---\nname: {foo\ndescription: d\n---\nbody\n", true},
        {"name-lt", "---\nname: <foo>\ndescription: d\n---\nbody\n", true},
        {"name-quote-in", "---\nname: a\"b\ndescription: d\n---\nbody\n", true},
        {"name-space-dash", "---\nname: \" -foo\"\ndescription: d\n---\nbody\n", true},
        {"name-space-colon", "---\nname: \"a :b\"\ndescription: d\n---\nbody\n", false},
        {"name-newline-dash", "---\nname: |\n  -foo\ndescription: d\n---\nbody\n", false},
        {"desc-block-blank", "---\nname: foo\ndescription: |\n\nx: y\n---\nbody\n", false},
        {"desc-block-strip-empty", "---\nname: foo\ndescription: |-\n  \n\n---\nbody\n", false},
        {"desc-blank-with-broken", "---\nname: foo\ndescription: \"\"\nx: a: b\n---\nbody\n", false},
        {"broken-value-already-quoted-both", "---\nname: foo\ndescription: \"a\" b: c\n---\nbody\n", true},
        {"name-tag-int", "---\nname: !!int 12\ndescription: d\n---\nbody\n", false},
        {"desc-seq-block", "---\nname: foo\ndescription:\n  - a\n---\nbody\n", false},
        {"root-seq", "---\n- name: foo\n---\nbody\n", false},
        {"root-scalar", "---\nhello\n---\nbody\n", false},
        {"bom-inside", "---\n\357\273\277name: foo\ndescription: d\n---\nbody\n", true},
        {"close-immediate", "---\n---\nname: foo\ndescription: d\n---\n", false},
        {"open-blank-lines", "---\n\n\nname: foo\ndescription: d\n---\n", true},
        {"open-space-then-text", "---  \n  \nname: foo\ndescription: d\n---\n", true},
        {"two-bom", "\357\273\277\357\273\277---\nname: foo\ndescription: d\n---\n", false},
        {"close-at-eof-nonl", "---\nname: foo\ndescription: d---", true},
        {"key-under-start", "---\n_x: a: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"key-dash-start", "---\n-x: a: b\nname: foo\ndescription: d\n---\nbody\n", true},
        {"key-dot", "---\nx.y: a: b\nname: foo\ndescription: d\n---\nbody\n", false},
        {"hash-then-broken", "---\nname: foo\ndescription: #d\nx: a: b\n---\nbody\n", true},
        {"comma-and-fallback", "---\nname: foo\ndescription: ,d\nx: a: b\n---\nbody\n", true},
        {"comma-name-fallback", "---\nname: ,foo\ndescription: @d\n---\nbody\n", true},
        {"comma-then-colon-fallback", "---\nname: foo\ndescription: ,d: e\n---\nbody\n", true},
        {"docend-then-more", "---\nname: foo\n...\ndescription: d\n---\nbody\n", false},
        {"unknown-tag-number", "---\nname: foo\ndescription: !foo 12\n---\nbody\n", true},
        {"str-tag-empty", "---\nname: foo\ndescription: !!str\n---\nbody\n", false},
        {"alias-before-anchor", "---\nname: foo\ndescription: *a\nx: &a d\n---\nbody\n", true},
        {"binary-tag", "---\nname: foo\ndescription: !!binary aGk=\n---\nbody\n", true},
        {"timestamp-tag", "---\nname: foo\ndescription: !!timestamp 2001-12-14\n---\nbody\n", true},
        {"crlf-broken", "---\nname: foo\r\ndescription: @d\r\nx: y\r\n---\nbody\n", true},
        {"key-x1", "---\nx1: a: b\nname: foo\ndescription: d\n---\nbody\n", false},
        {"merge", "---\n<<: {name: foo}\ndescription: d\n---\nbody\n", true},
        {"fallback-trailing-comment", "---\nname: foo\ndescription: @d # c\n---\nbody\n", true},
        {"fallback-empty-after-colon-key", "---\nname:\n  foo\ndescription: @d\n---\nbody\n", true},
        {"desc-str-tag-quoted-empty", "---\nname: foo\ndescription: !!str ''\n---\nbody\n", false},
        {"name-1_000", "---\nname: 1_000\ndescription: d\n---\nbody\n", true},
        {"name-0o17", "---\nname: 0o17\ndescription: d\n---\nbody\n", false},
        {"name-plus1", "---\nname: +1\ndescription: d\n---\nbody\n", false},
        {"name-dotnan", "---\nname: .NaN\ndescription: d\n---\nbody\n", false},
        {"name-True", "---\nname: True\ndescription: d\n---\nbody\n", false},
        {"name-tRue", "---\nname: tRue\ndescription: d\n---\nbody\n", true},
        {"name-Null", "---\nname: Null\ndescription: d\n---\nbody\n", false},
        {"name-1.", "---\nname: 1.\ndescription: d\n---\nbody\n", false},
        {"name-.5", "---\nname: .5\ndescription: d\n---\nbody\n", false},
        {"name-0b1", "---\nname: 0b1\ndescription: d\n---\nbody\n", true},
        {"editor name: helper", "---\nname: helper\ndescription: d\n---\nbody\n", true},
        {"editor name: \"2025\"", "---\nname: \"2025\"\ndescription: d\n---\nbody\n", true},
        {"editor name: 'true'", "---\nname: 'true'\ndescription: d\n---\nbody\n", true},
        {"editor name: pr\303\274fer", "---\nname: pr\303\274fer\ndescription: d\n---\nbody\n", true},
        {"editor name: helper # a comment", "---\nname: helper # a comment\ndescription: d\n---\nbody\n", true},
        {"editor name: \"a#b\" # quoted", "---\nname: \"a#b\" # quoted\ndescription: d\n---\nbody\n", true},
        {"editor name: y", "---\nname: y\ndescription: d\n---\nbody\n", true},
        {"editor name: tRUE", "---\nname: tRUE\ndescription: d\n---\nbody\n", true},
        {"editor name: NuLL", "---\nname: NuLL\ndescription: d\n---\nbody\n", true},
        {"editor name: Off", "---\nname: Off\ndescription: d\n---\nbody\n", true},
        {"editor name: 2025-01-31", "---\nname: 2025-01-31\ndescription: d\n---\nbody\n", true},
        {"editor name: 0b101", "---\nname: 0b101\ndescription: d\n---\nbody\n", true},
        {"editor name: Review: strict", "---\nname: Review: strict\ndescription: d\n---\nbody\n", false},
        {"editor name: #notes", "---\nname: #notes\ndescription: d\n---\nbody\n", false},
        {"editor name: 2025", "---\nname: 2025\ndescription: d\n---\nbody\n", false},
        {"editor name: 2025 # a year", "---\nname: 2025 # a year\ndescription: d\n---\nbody\n", false},
        {"editor name: -12", "---\nname: -12\ndescription: d\n---\nbody\n", false},
        {"editor name: FALSE", "---\nname: FALSE\ndescription: d\n---\nbody\n", false},
        {"editor name: ~", "---\nname: ~\ndescription: d\n---\nbody\n", false},
        {"editor name: 12.5", "---\nname: 12.5\ndescription: d\n---\nbody\n", false},
        {"editor name: -.Inf", "---\nname: -.Inf\ndescription: d\n---\nbody\n", false},
        {"editor name: [a, b]", "---\nname: [a, b]\ndescription: d\n---\nbody\n", false},
        {"editor name: -helper", "---\nname: -helper\ndescription: d\n---\nbody\n", false},
        {"editor name: \"-helper\"", "---\nname: \"-helper\"\ndescription: d\n---\nbody\n", false},
        {"editor bom", "\357\273\277---\nname: marked\ndescription: d\n---\n", true},
        {"editor name under key", "---\nname:\n  helper\ndescription: d\n---\n", true},
        {"editor quoted tilde desc", "---\nname: helper\ndescription: \"~\"\n---\n", true},
        {"editor tab after colon", "---\nname:\thelper\ndescription: d\n---\n", true},
        {"editor tab in continuation", "---\nname: helper\ndescription: d\n\tsee http://x\n---\n", true},
        {"editor no block", "Just text.\n", false},
        {"editor no description", "---\nname: helper\n---\n", false},
        {"editor empty desc", "---\nname: helper\ndescription:\n---\n", false},
        {"editor null desc", "---\nname: helper\ndescription: ~\n---\n", false},
        {"editor null desc comment", "---\nname: helper\ndescription: null # none yet\n---\n", false},
        {"editor tab key", "---\nname: helper\n\tdescription: d\n---\n", false},
        {"editor spaces+tab key", "---\nname: helper\ndescription: d\n  \tmodel: opus\n---\n", false},
        {"editor bom no desc", "\357\273\277---\nname: marked\n---\n", false},
    };
    // The check in this loop doesn't stop at the first mismatch, so one run shows every row that a
    // change has moved.
    for (const Case& c : cases) {
        // Decoded as files are read: a byte-order mark stays in the text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        // A decoder keeps state between calls, so a new one is made for each row; otherwise a mark
        // at the start of a later text would not be taken as an initial one. With the mark left
        // in, agentLoadProblem has to skip it itself, and just one: the row "bom" loads and
        // "two-bom" does not.
        const std::optional<QString> problem = agentLoadProblem(decoder(QByteArray(c.text)));
        // The message is printed beside the label, which tells a wrong refusal from a file that
        // was wrongly let through.
        EXPECT_EQ(!problem, c.loads) << c.what << ": " << problem.value_or(u"loads"_s).toStdString();
    }
}

// Claude Code counts a name's length in UTF-16 units, blanks around it included, and allows 256.
TEST(AgentLoad, NamesUpToTheLengthClaudeCodeAllows) {
    // The rows sit on both sides of the limit in three scripts that take one byte, two bytes and
    // four bytes a character in UTF-8, so that counting anything other than UTF-16 units fails at
    // least one of them.
    struct Case {
        // The text as it stands after `name: `, including quotes where the row has them, and so
        // not necessarily the name that is read from it.
        QString name;
        bool loads;
    };
    // One character outside the basic plane, which takes two UTF-16 units. 128 of them make 256
    // units and load; 129 make 258 and are refused, though a count of characters would still be
    // far below the limit.
    const QString smile = u"😀"_s;
    // 256 times "é" is 512 bytes in UTF-8 and still loads, which rules out a count of bytes. In
    // the last row the quotes keep the two blanks in the name, so it has 258 units and is refused,
    // though trimming would bring it to 256.
    const Case cases[]{
        {QString(256, u'a'), true},
        {QString(257, u'a'), false},
        {QString(256, u'é'), true},
        {QString(257, u'é'), false},
        {smile.repeated(128), true},
        {smile.repeated(129), false},
        {u"\" "_s + QString(256, u'a') + u" \""_s, false},
    };
    for (const Case& c : cases) {
        const std::optional<QString> problem =
            agentLoadProblem(u"---\nname: "_s + c.name + u"\ndescription: d\n---\nbody\n"_s);
        // The size shown is that of the written text. For the quoted row it is 260, two more than
        // the length of the name, because it includes the quotes.
        EXPECT_EQ(!problem, c.loads) << c.name.size() << " units: " << problem.value_or(u"loads"_s).toStdString();
    }
}

// A front matter whose anchors are merged into one another level after level: "a0" is a small map, each further
// "aN" merges the one before it `fan` times, and the top merges the last.
QByteArray fanningMerges(int levels, int fan, bool description) {
    // With two levels and a fan of 2 this writes a0, then a1 merging `[*a0, *a0]`, then a2 merging
    // `[*a1, *a1]`, and a top that merges `*a2`. The text holds levels × fan + 1 aliases, here 5,
    // but following every repeat would reach a0 fan to the power of levels times, here 4. With 12
    // levels and a fan of 8 that is 97 aliases against 68,719,476,736 visits, so a short text can
    // ask for endless work.
    QByteArray text = "---\na0: &a0 {x: 1}\n";
    for (int level = 1; level <= levels; ++level) {
        QByteArrayList aliases;
        // An alias points at the level just before, whose anchor has already been written; YAML
        // requires an anchor to come before its aliases.
        for (int i = 0; i < fan; ++i)
            aliases.append("*a" + QByteArray::number(level - 1));
        text += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + "\n  <<: [" +
                aliases.join(", ") + "]\n";
    }
    // Name and description stand in the top map itself, and the merged maps bring in nothing but
    // x. Leaving the description out thus gives a file where a search for it has to go through the
    // merges and still finds nothing.
    return text + "name: foo\n" + (description ? "description: d\n" : "") + "<<: *a" + QByteArray::number(levels) +
           "\n---\nbody\n";
}

// More cases recorded as above (Claude Code 2.1.351), written as bytes: one holds a NUL.
TEST(AgentLoad, JudgesTheCornersAsClaudeCodeDid) {
    // Differs from the first table in holding a QByteArray, which knows its own size. A text can
    // therefore contain a NUL and can be put together from long runs of repeated bytes.
    struct Case {
        const char* what;
        // A literal given without a length ends at its first NUL. The row with one passes 37 bytes
        // explicitly, which reaches beyond the closing dashes, so the byte after the NUL and the
        // end of the block are kept.
        QByteArray text;
        bool loads;
    };
    // The size limit counts the block between the dashes in UTF-16 units, with its last line
    // break. Name and description lines take 25, `x: ` takes 3 and the line break 1, so 131,043
    // letters give exactly 131,072, which loads, and one more is refused. The emoji row has just
    // 65,553 characters but 131,082 units, and is refused too. For merges the limit lies between 5
    // levels of 5, which repeat a0 3,125 times, and 6 levels of 6, which repeat it 46,656 times.
    const Case cases[]{
        {"block-scalar-without-content", "---\nname: foo\ndescription: |\n---\nbody\n", false},
        {"colon-without-blank", "---\nname: foo\ndescription: d\ncolor:#ff0000\n---\nbody\n", false},
        {"nul-in-description", QByteArray("---\nname: foo\ndescription: a\0b\n---\nbody\n", 37), false},
        {"tag-directive-first", "---\n%TAG !e! tag:example.com,2000:\n---\nname: foo\ndescription: d\n---\nbody\n",
         false},
        {"tag-directive-inside", "---\nname: foo\n%TAG !e! tag:example.com,2000:\ndescription: d\n---\nbody\n", false},
        {"alias-inside-itself", "---\nx: &a [*a]\nname: foo\ndescription: d\n---\nbody\n", false},
        {"comma-blanks-comment", "---\nname: foo\ndescription: ,d" + QByteArray(100'000, ' ') + "# c\n---\nbody\n",
         true},
        {"comma-blanks", "---\nname: foo\ndescription: ," + QByteArray(100'000, ' ') + "\n---\nbody\n", true},
        {"comma-comment", "---\nname: foo\ndescription: , # only a comment\n---\nbody\n", true},
        {"block-of-131072", "---\nname: foo\ndescription: d\nx: " + QByteArray(131'043, 'd') + "\n---\nbody\n", true},
        {"block-of-131073", "---\nname: foo\ndescription: d\nx: " + QByteArray(131'044, 'd') + "\n---\nbody\n", false},
        {"block-of-65553-emoji",
         "---\nname: foo\ndescription: " + QByteArray("\360\237\230\200").repeated(65'529) + "\n---\nbody\n", false},
        {"merges-5x5", fanningMerges(5, 5, true), true},
        {"merges-6x6", fanningMerges(6, 6, true), false},
        {"merges-12x8", fanningMerges(12, 8, true), false},
        {"merges-12x8-no-description", fanningMerges(12, 8, false), false},
    };
    for (const Case& c : cases) {
        // None of these rows starts with a byte-order mark, so the plain conversion, which would
        // drop one, is enough here. It goes by the size of the array and so carries the NUL
        // through to the text that is judged.
        const std::optional<QString> problem = agentLoadProblem(QString::fromUtf8(c.text));
        EXPECT_EQ(!problem, c.loads) << c.what << ": " << problem.value_or(u"loads"_s).toStdString();
    }
}

// Merges that fan out are followed once each: the reading looks at a few nodes per alias written, however many
// times the merges would repeat them.
TEST(AgentLoad, ReadsFanningMergesWithBoundedWork) {
    // The expanded size grows by powers from shape to shape while the aliases grow from 97 to 193
    // to 641. A reader that followed each repeat would not finish even the first shape in
    // reasonable time, so the test would hang instead of merely failing.
    for (const auto& [levels, fan] : {std::pair(12, 8), std::pair(24, 8), std::pair(40, 16)}) {
        // Without a description that key, too, is missing from the top map, so it has to be looked
        // for in the merged maps just as "absent" is.
        for (const bool description : {false, true}) {
            const QByteArray text = fanningMerges(levels, fan, description);
            // Cuts out what lies between the dashes, as readYamlTopLevel takes the bare block. The
            // 4 skips the opening dashes and their line break. If the line break before the
            // closing dashes is at p, the length p - 3 runs from 4 up to and including p, so the
            // last line keeps its end.
            const QByteArray block = text.sliced(4, text.indexOf("\n---") - 3);
            // The key "absent" is in none of the maps, so a search for it can't end early on a
            // match. It is what drives the reading through the merges in the worst case.
            const YamlTopLevel reading = readYamlTopLevel(block, {u"name"_s, u"description"_s, u"absent"_s});
            // An asterisk appears in these blocks just where an alias is written, so counting the
            // character counts the aliases.
            const qsizetype aliases = block.count('*');
            // The bound is linear in the aliases written: 876 nodes for 12x8, 1,644 for 24x8 and
            // 5,228 for 40x16. The factor and the constant leave room for the keys and maps around
            // the aliases, yet stay far from any count that grows with the repeats.
            EXPECT_LE(reading.visitedNodes, 8 * aliases + 100) << levels << "x" << fan;
            // Every such shape is refused: Claude Code reads no aliases that fan out this far.
            EXPECT_TRUE(reading.aliasesFanOut) << levels << "x" << fan;
        }
    }
    // Where the aliases stay within what Claude Code reads, the key merged in from the deepest level is found, and
    // each merged map is searched once for a key that no map holds.
    QByteArray deep = "a0: &a0 {x: 1, deep: here}\n";
    // Eleven levels with two aliases each give 23 aliases with the one at the top, but 2,048 ways
    // down to a0. That is few enough to be read, and the value of "deep" can be reached just by
    // passing through all the levels.
    for (int level = 1; level <= 11; ++level)
        deep += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + "\n  <<: [*a" +
                QByteArray::number(level - 1) + ", *a" + QByteArray::number(level - 1) + "]\n";
    // One key is held by the deepest map and the other by none, so a single reading covers both a
    // search that succeeds at the far end and one that has to run out.
    const YamlTopLevel reading = readYamlTopLevel(deep + "<<: *a11\n", {u"deep"_s, u"absent"_s});
    EXPECT_FALSE(reading.error.has_value());
    EXPECT_EQ(reading.strings.value(u"deep"_s), u"here"_s);
    // A key that isn't found gets no entry at all, which keeps it apart from a key whose value is
    // an empty string.
    EXPECT_FALSE(reading.strings.contains(u"absent"_s));
    // The limit lies below the 2,048 paths to a0, so visiting that map once for each path would
    // fail here even though the strings came out right.
    EXPECT_LE(reading.visitedNodes, 500);
}

TEST(AgentLoad, SaysWhereYamlStopped) {
    const std::optional<QString> problem = agentLoadProblem(u"---\nname: helper\ndescription: \"open\n---\n"_s);
    // Stops the test when there is no message, because the next line reads the optional's value.
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(u"line 3"_s)) << problem->toStdString();
}

} // namespace
