/*
 * Checks a tree of nodes in which each node has a value of its own and children found by the text
 * form of their key. The tests build small trees through the indexer, Add and ChildOrNew, then
 * read them back as values, key lists or a drawn dump. On a lenient node the indexer creates what
 * it does not find, so IsSet, Child and Count are used to look without changing the tree; a strict
 * node raises instead. Text sorting and the dump take their order from the locale rules passed in:
 * ordinal ones in general, and a differing set to show that the argument is obeyed.
 */
#include "core/assoc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/ordinal_locale.h"

namespace dimwell {
namespace {

const test::OrdinalLocale kOrdinal;

// Only the text of the keys is compared, so a key's type is lost here and has to be checked
// separately.
std::vector<std::string> Texts(const std::vector<Variant>& keys) {
  std::vector<std::string> texts;
  for (const auto& key : keys)
    texts.push_back(key.ToString());
  return texts;
}

// Without an exception the result is a fixed text that matches no expected message, so the
// comparison fails readably. Exceptions of other types pass through to the test framework.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EAssocError& e) {
    return e.what();
  }
  return "no EAssocError";
}

TEST(AssocTest, FreshNodeIsEmptyAndIsSetNeverCreates) {
  Assoc node;
  EXPECT_EQ(node.Count(), 0);
  EXPECT_TRUE(node.Keys().empty());
  EXPECT_TRUE(node.AscKeys(kOrdinal).empty());
  EXPECT_TRUE(node.iDescKeys().empty());
  EXPECT_EQ(node.Dump(kOrdinal, true), "");
  EXPECT_EQ(node.All(), nullptr);
  EXPECT_FALSE(node.IsSet("a"));
  // Asked twice on purpose: if the first question created the key, the second would find it.
  EXPECT_FALSE(node.IsSet("a"));
  EXPECT_EQ(node.Count(), 0);
  EXPECT_EQ(node.All(), nullptr);
}

TEST(AssocTest, ReadingCreatesEveryMissingLevel) {
  Assoc root;
  // The reference to the leaf is kept while other branches are added; the address check at the end
  // shows that growth does not move existing nodes.
  Assoc& leaf = root["a"]["b"];
  EXPECT_TRUE(root.IsSet("a"));
  EXPECT_EQ(root.Count(), 1);
  EXPECT_EQ(root["a"].Count(), 1);
  EXPECT_TRUE(root["a"].IsSet("b"));
  EXPECT_TRUE(root["a"].Val().IsEmpty());
  EXPECT_TRUE(leaf.Val().IsEmpty());

  root["devices"]["k1"]["brightness"] = 40;
  EXPECT_EQ(root["devices"]["k1"]["brightness"].Val().ToInt(), 40);
  EXPECT_EQ(&root["a"]["b"], &leaf);
}

TEST(AssocTest, UnsetValueReadsAsZeroFalseAndEmptyText) {
  Assoc root;
  const Variant& unset = root["x"].Val();
  EXPECT_EQ(unset.ToInt(), 0);
  EXPECT_FALSE(unset.ToBool());
  EXPECT_EQ(unset.ToString(), "");
  // An unset value equals both 0 and the empty text, so a comparison cannot tell unset from
  // either; IsEmpty can.
  EXPECT_TRUE(unset == Variant(0));
  EXPECT_TRUE(unset == Variant(""));
}

TEST(AssocTest, TextValueThatIsNoNumberThrowsOnNumericRead) {
  Assoc root;
  root["name"] = "Display";
  EXPECT_THROW(root["name"].Val().ToInt(), EVariantError);
}

TEST(AssocTest, KeyIsItsTextForm) {
  Assoc root;
  root["1"] = "one";
  // The number 1 and the text "1" lead to the same child, so the count stays at 1.
  EXPECT_EQ(root[1].Val().ToString(), "one");
  EXPECT_TRUE(root.IsSet(int64_t{1}));
  EXPECT_EQ(root.Count(), 1);
  // The key keeps the type it was first inserted with.
  EXPECT_EQ(root.Keys()[0].Type(), varUString);

  root[2] = "two";
  EXPECT_EQ(root["2"].Val().ToString(), "two");
  EXPECT_EQ(root.Keys()[1].Type(), varInteger);

  // Case counts in a key: "A" and "a" are two children, which with "1" and 2 makes four.
  root["A"] = 1;
  root["a"] = 2;
  EXPECT_EQ(root.Count(), 4);
  EXPECT_EQ(root["A"].Val().ToInt(), 1);
  EXPECT_EQ(root["a"].Val().ToInt(), 2);
}

// A record's field names share their length and often their first character.
TEST(AssocTest, KeysOfOneLengthAndFirstCharacterStayApart) {
  Assoc root;
  const std::vector<std::string> keys = {"max", "min", "mix", "", "nix"};
  for (size_t i = 0; i < keys.size(); ++i)
    root[keys[i]] = static_cast<int32_t>(i);
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    // Child only looks and gives null for an unknown key, so the failed lookups below leave the
    // count at 5. The empty text is a valid key.
    const Assoc* child = root.Child(keys[i]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Val().ToInt(), static_cast<int32_t>(i));
  }
  // A beginning of a stored key, or a stored key with one more letter, must not match.
  EXPECT_EQ(root.Child("mi"), nullptr);
  EXPECT_EQ(root.Child("mixe"), nullptr);
  EXPECT_EQ(root.Count(), 5);
}

TEST(AssocTest, ChildOrNewIsTheIndexerForATextKey) {
  Assoc root;
  Assoc& made = root.ChildOrNew("min");
  EXPECT_EQ(&root.ChildOrNew("min"), &made);
  EXPECT_EQ(&root["min"], &made);
  EXPECT_EQ(root.Keys()[0].Type(), varUString);
  // A key of another type is found by its text form, as the indexer finds it.
  Assoc& numbered = root[1];
  EXPECT_EQ(&root.ChildOrNew("1"), &numbered);
  EXPECT_EQ(root.Count(), 2);

  Assoc strict(true);
  EXPECT_EQ(MessageOf([&] { strict.ChildOrNew("abc"); }), "The key \"abc\" does not exist!");
  // The refused key leaves nothing behind, not even an empty child.
  EXPECT_EQ(strict.Count(), 0);
}

TEST(AssocTest, AddOnLenientNodeIgnoresAnExistingKey) {
  Assoc root;
  Assoc* first = root.Add("k");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&root["k"], first);
  // Null means the key was already there, so the result of Add must be checked before use. A value
  // passed along is then dropped and the old one stays.
  EXPECT_EQ(root.Add("k"), nullptr);
  EXPECT_EQ(root.Count(), 1);

  root["v"] = "kept";
  EXPECT_EQ(root.Add("v", "dropped"), nullptr);
  EXPECT_EQ(root["v"].Val().ToString(), "kept");

  Assoc* added = root.Add(5, true);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->Val().ToBool());
  EXPECT_EQ(root.Count(), 3);
}

TEST(AssocTest, StrictNodeRaisesOnMissingAndDuplicateKeys) {
  Assoc strict(true);
  EXPECT_EQ(MessageOf([&] { strict["abc"]; }), "The key \"abc\" does not exist!");
  EXPECT_EQ(strict.Count(), 0);

  Assoc* child = strict.Add("abc", 7);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(strict["abc"].Val().ToInt(), 7);
  EXPECT_EQ(MessageOf([&] { strict.Add("abc"); }), "The key \"abc\" already exists!");
  EXPECT_EQ(MessageOf([&] { strict.Add("abc", 8); }), "The key \"abc\" already exists!");
  EXPECT_EQ(strict["abc"].Val().ToInt(), 7);
  EXPECT_EQ(strict.Count(), 1);

  // Add hands its strictness down; the key's text form names it in the message.
  EXPECT_EQ(MessageOf([&] { (*child)[42]; }), "The key \"42\" does not exist!");

  // Removing an unknown key is silent even on a strict node; only lookups and additions raise.
  strict.Remove("missing");
  EXPECT_EQ(strict.Count(), 1);
}

TEST(AssocTest, RemoveAndClear) {
  Assoc root;
  root = "own value";
  root["a"]["deep"] = 1;
  root["b"] = 2;

  root.Remove("missing");
  EXPECT_EQ(root.Count(), 2);
  root.Remove("a");
  EXPECT_FALSE(root.IsSet("a"));
  EXPECT_EQ(root.Count(), 1);
  // This read creates "a" again, but without its former child or value.
  EXPECT_TRUE(root["a"].Val().IsEmpty()) << "a removed key comes back empty";

  root.Clear();
  EXPECT_EQ(root.Count(), 0);
  // Clear drops the children only; the node's own value survives.
  EXPECT_EQ(root.Val().ToString(), "own value");
  EXPECT_NE(root.All(), nullptr) << "the dictionary stays once created";
  EXPECT_EQ(root.Dump(kOrdinal, false), "");
}

TEST(AssocTest, KeysKeepInsertionOrder) {
  Assoc root;
  for (const char* key : {"b", "c", "a"})
    root[key];
  EXPECT_EQ(Texts(root.Keys()), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(AssocTest, SortedKeys) {
  Assoc root;
  for (const char* key : {"10", "9", "2"})
    root[key];
  // As text "10" comes before "2" because '1' is below '2'. The integer variants compare the
  // numbers and give 2, 9, 10.
  EXPECT_EQ(Texts(root.AscKeys(kOrdinal)), (std::vector<std::string>{"10", "2", "9"}));
  EXPECT_EQ(Texts(root.DescKeys(kOrdinal)), (std::vector<std::string>{"9", "2", "10"}));
  EXPECT_EQ(Texts(root.iAscKeys()), (std::vector<std::string>{"2", "9", "10"}));
  EXPECT_EQ(Texts(root.iDescKeys()), (std::vector<std::string>{"10", "9", "2"}));
}

TEST(AssocTest, IntegerSortCopesWithFarApartKeys) {
  Assoc root;
  // The distance between the two limits is 4294967295, which does not fit into 32 bits. A
  // comparison that subtracts in 32 bits could get the wrong sign and misplace the keys.
  root[std::numeric_limits<int32_t>::max()];
  root[-2];
  root[std::numeric_limits<int32_t>::min()];
  root[0];
  EXPECT_EQ(Texts(root.iAscKeys()),
            (std::vector<std::string>{"-2147483648", "-2", "0", "2147483647"}));
  EXPECT_EQ(Texts(root.iDescKeys()),
            (std::vector<std::string>{"2147483647", "0", "-2", "-2147483648"}));
}

// One key that is no number makes the whole integer sort fail; it is neither skipped nor read as
// 0.
TEST(AssocTest, IntegerSortRejectsAKeyThatIsNoInteger) {
  Assoc root;
  root[1];
  root["name"];
  EXPECT_THROW(root.iAscKeys(), EVariantError);
  EXPECT_THROW(root.iDescKeys(), EVariantError);
}

// A collation that differs from the ordinal one: letters by alphabet first, case second.
class AlphabeticLocale final : public platform::LocaleRules {
 public:
  char32_t ToUpper(char32_t c) const override { return (c >= U'a' && c <= U'z') ? c - 32 : c; }
  // Letters decide first without regard to case, then the length, and the exact characters last.
  // "b" against "C" gives 98 - 99 = -1, so "b" comes first, while an ordinal comparison would put
  // "C" (67) before "b" (98).
  int Compare(std::string_view l, std::string_view r) const override {
    for (size_t k = 0; k < l.size() && k < r.size(); ++k) {
      // The cast is needed because tolower is undefined for a negative char, which a byte above
      // 127 can be.
      const int byLetter = std::tolower(static_cast<unsigned char>(l[k])) -
                           std::tolower(static_cast<unsigned char>(r[k]));
      if (byLetter != 0) return byLetter;
    }
    if (l.size() != r.size()) return l.size() < r.size() ? -1 : 1;
    // Reached only when the texts differ at most in case, so that "A" and "a" still get a fixed
    // order.
    return l.compare(r);
  }
};

TEST(AssocCollationTest, SortedKeysAndDumpFollowTheGivenLocale) {
  const AlphabeticLocale locale;
  Assoc root;
  for (const char* key : {"b", "C", "a"})
    root[key];
  EXPECT_EQ(Texts(root.AscKeys(locale)), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_EQ(Texts(root.DescKeys(locale)), (std::vector<std::string>{"C", "b", "a"}));
  EXPECT_EQ(root.Dump(locale, false), "\r\na\r\nb\r\nC");
}

// items -> 1 -> (active = true, name = Display), items -> 2 -> (name = Monitor), lang -> exit.
class AssocDumpTest : public ::testing::Test {
 protected:
  AssocDumpTest() {
    root = "root value is not drawn";
    // Inserted out of order: the drawing sorts.
    root["lang"]["exit"] = "Exit";
    root["items"]["2"]["name"] = "Monitor";
    root["items"]["1"]["name"] = "Display";
    root["items"]["1"]["active"] = true;
  }

  Assoc root;
};

TEST_F(AssocDumpTest, DrawsTheTree) {
  // Each line begins with its line break. Keys at the top have no branch. Below a last child the
  // vertical bar is replaced by a blank, as under "2".
  const std::string expected =
      "\r\nitems"
      "\r\n  ├╴1"
      "\r\n  │  ├╴active = True"
      "\r\n  │  └╴name = Display"
      "\r\n  └╴2"
      "\r\n    └╴name = Monitor"
      "\r\nlang"
      "\r\n  └╴exit = Exit";
  EXPECT_EQ(root.Dump(kOrdinal, false), expected);
  EXPECT_EQ(root.Dump(kOrdinal, false, "", true), expected) << "last does not change the text";
}

TEST_F(AssocDumpTest, DrawsTypesAndChildCounts) {
  // Sorting puts the new key between "active" and "name". A node with children shows their count
  // before the key type; a leaf shows the types of its key and value.
  root["items"]["1"]["level"] = 3;
  const std::string expected =
      "\r\n(2,UString) items"
      "\r\n  ├╴(3,UString) 1"
      "\r\n  │  ├╴(UString) active = (Boolean) True"
      "\r\n  │  ├╴(UString) level = (Integer) 3"
      "\r\n  │  └╴(UString) name = (UString) Display"
      "\r\n  └╴(1,UString) 2"
      "\r\n    └╴(UString) name = (UString) Monitor"
      "\r\n(1,UString) lang"
      "\r\n  └╴(UString) exit = (UString) Exit";
  EXPECT_EQ(root.Dump(kOrdinal, true), expected);
}

TEST_F(AssocDumpTest, SubtreeDrawsUnderTheGivenLevel) {
  // The given level is put before every line, and the children now get branches, unlike at the
  // top. The key "items" itself is not drawn.
  EXPECT_EQ(root["items"].Dump(kOrdinal, false, "> "),
            "\r\n> ├╴1"
            "\r\n> │  ├╴active = True"
            "\r\n> │  └╴name = Display"
            "\r\n> └╴2"
            "\r\n>   └╴name = Monitor");
}

TEST(AssocDumpKeysTest, EmptyValuesPrintTheKeyAlone) {
  Assoc root;
  root["text"] = "";
  root["unset"];
  root[7] = 0;
  // Zero is a value and is printed; an empty text and an unset value both leave the key alone,
  // with types as well as without.
  EXPECT_EQ(root.Dump(kOrdinal, false), "\r\n7 = 0\r\ntext\r\nunset");
  EXPECT_EQ(root.Dump(kOrdinal, true),
            "\r\n(Integer) 7 = (Integer) 0\r\n(UString) text\r\n(UString) unset");
}

}  // namespace
}  // namespace dimwell
