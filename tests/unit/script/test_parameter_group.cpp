/*
 * Checks ParameterGroup, a sorted list of key and value strings, and ParameterGroupSet, which owns
 * such groups under their names. Both can be read by key or by index, and index order is key
 * order, so an insert may shift the positions after it. The tests therefore mix inserts with index
 * reads and compare the dumps, which follow the same order.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/ParameterGroup.h"

namespace {

TEST(ParameterGroup, NewGroupDumpsEmpty) {
    ParameterGroup group;
    EXPECT_EQ(group.getName(), "parameters");
    // An empty group dumps this fixed text, without its name.
    EXPECT_EQ(group.dump(), "ParameterGroup{ EMPTY }\n");
}

TEST(ParameterGroup, SetReplacesAndGetInsertsNothing) {
    ParameterGroup group;
    group.set("a", "1");
    group.set("a", "2");
    EXPECT_EQ(group.size(), 1);
    EXPECT_EQ(group.get("a"), "2");
    // A missing key reads as an empty string and must not be added by the lookup, as operator[] of
    // a map would do; the size check below guards that.
    EXPECT_EQ(group.get("missing"), "");
    EXPECT_FALSE(group.contains("missing"));
    EXPECT_EQ(group.size(), 1);
}

TEST(ParameterGroup, KeysAreInByteOrderAndDumped) {
    ParameterGroup group;
    for (const char* key : {"p10", "p2", "p1", "alpha", "Zoom"})
        group.set(key, std::string("v") + key);
    std::vector<std::string> keys;
    for (int i = 0; i < group.size(); ++i) {
        keys.push_back(group.keyAt(i));
        EXPECT_EQ(group.valueAt(i), "v" + keys.back());
    }
    // Plain byte order: capitals come before small letters, and "p10" before "p2" because '1'
    // sorts before '2'.
    EXPECT_EQ(keys, (std::vector<std::string>{"Zoom", "alpha", "p1", "p10", "p2"}));
    // An index past the end or below zero gives an empty string.
    EXPECT_EQ(group.keyAt(5), "");
    EXPECT_EQ(group.keyAt(-1), "");

    ParameterGroup screen;
    screen.setName("screen");
    screen.set("width", "1024");
    screen.set("height", "768");
    EXPECT_EQ(screen.dump(), "screen {\n    height = 768;\n    width = 1024;\n}\n");
}

// Lookups by index use a cached position; it must stay right through inserts,
// replacements, backward and random walks, and must not travel with copies.
TEST(ParameterGroup, IndexLookupsStayRightWhileTheGroupChanges) {
    ParameterGroup group;
    std::map<std::string, std::string> reference;
    auto check = [&](int index) {
        auto it = std::next(reference.begin(), index);
        // A failed ASSERT inside the lambda leaves just the lambda; the loops go on.
        ASSERT_EQ(group.keyAt(index), it->first) << index;
        ASSERT_EQ(group.valueAt(index), it->second) << index;
    };
    for (int round = 0; round < 40; ++round) {
        // 37 and 23 share no factor, so rounds 0 to 22 insert 23 different keys (k0, k14, k5, ...)
        // and rounds 23 to 39 replace values of existing ones.
        std::string key = "k" + std::to_string((round * 37) % 23);
        group.set(key, std::to_string(round));
        reference[key] = std::to_string(round);
        int n = group.size();
        ASSERT_EQ(n, static_cast<int>(reference.size()));
        for (int i = 0; i < n; ++i)
            check(i);
        for (int i = n - 1; i >= 0; --i)
            check(i);
        // Jumps by seven, wrapping at n, so neighbouring lookups are mostly not adjacent.
        for (int i = 0; i < n; ++i)
            check((i * 7 + round) % n);
    }
    ParameterGroup copy(group);
    // Sorts before the "k" keys and shifts each index in the original, while the copy must keep
    // its own order.
    group.set("aaa", "first");
    EXPECT_EQ(copy.keyAt(0), reference.begin()->first);
    EXPECT_EQ(group.keyAt(0), "aaa");
    ParameterGroup assigned;
    // Reads by index before the assignment, so a position remembered from the empty group would
    // show up in the lookup after it.
    assigned.keyAt(0);
    assigned = copy;
    EXPECT_EQ(assigned.keyAt(assigned.size() - 1), reference.rbegin()->first);
}

TEST(ParameterGroupSet, InsertRenamesAndOwns) {
    ParameterGroupSet set;
    auto group = std::make_unique<ParameterGroup>();
    group->set("logo", "logo.png");
    // Remains usable after the move because the set keeps the same object.
    ParameterGroup* raw = group.get();
    set.insert("graphics", std::move(group));
    EXPECT_TRUE(set.has("graphics"));
    EXPECT_EQ(set.get("graphics"), raw);
    EXPECT_EQ(raw->getName(), "graphics");
    // Finding the text at position 0 means the dump starts with it, so the new name shows there
    // too.
    EXPECT_EQ(raw->dump().rfind("graphics {", 0), 0u);
    EXPECT_EQ(set.get("missing"), nullptr);
    EXPECT_FALSE(set.has("missing"));
}

TEST(ParameterGroupSet, IterationAndDumpFollowNameOrder) {
    ParameterGroupSet set;
    for (const char* name : {"sound", "graphics", "screen", "binary"}) {
        auto group = std::make_unique<ParameterGroup>();
        group->set("x", name);
        set.insert(name, std::move(group));
    }
    std::vector<std::string> names;
    for (int i = 0; i < set.size(); ++i)
        names.push_back(set.keyAt(i));
    EXPECT_EQ(names, (std::vector<std::string>{"binary", "graphics", "screen", "sound"}));
    EXPECT_EQ(set.keyAt(3), "sound");
    EXPECT_EQ(set.keyAt(0), "binary");
    // Goes in ahead of "binary" right after index 0 was read, so a stale position would give the
    // wrong name. Being empty, it also dumps without its name below.
    set.insert("audio", std::make_unique<ParameterGroup>());
    EXPECT_EQ(set.keyAt(0), "audio");
    EXPECT_EQ(set.keyAt(1), "binary");
    EXPECT_EQ(set.dump(),
              "ParameterGroup{ EMPTY }\nbinary {\n    x = binary;\n}\ngraphics {\n    x = graphics;\n}\n"
              "screen {\n    x = screen;\n}\nsound {\n    x = sound;\n}\n");
}

} // namespace
