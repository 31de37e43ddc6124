// The data folder shipped with the engine: every guide book plays legally
// from the start position and answers the common first moves, and the
// configuration file offers exactly the book and personality files present,
// and the levels are set in the order of their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "book/book.h"
#include "eval/weights.h"
#include "settings/settings.h"
#include "uci/config.h"

namespace {

namespace fs = std::filesystem;

// The data folder of the source tree, found from this file's own path.
std::string DataDir() {
  return (fs::path(__FILE__).parent_path() / ".." / ".." / "data").lexically_normal().string();
}

const char* const BOOK_NAMES[] = {"active", "broad",  "classic", "hypermodern",
                                  "gambit", "normal", "tarvik",  "tournament"};

// The book a user picks to play without guide-book moves.
const char* const EMPTY_BOOK = "none";

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

// The weight a word adds to its entry when the guide book is loaded.
int WordWeight(const std::string& word) {
  if (word.find("!!") != std::string::npos) return 900;
  if (word.find("??") != std::string::npos) return -4900;
  if (word.find('!') != std::string::npos) return 100;
  if (word.find('?') != std::string::npos) return -100;
  return 1;
}

// A move word: coordinate text with an optional promotion letter, then only
// annotation marks.
bool WellFormedWord(const std::string& word) {
  if (word.size() < 4) return false;
  if (word[0] < 'a' || word[0] > 'h' || word[1] < '1' || word[1] > '8' || word[2] < 'a' ||
      word[2] > 'h' || word[3] < '1' || word[3] > '8')
    return false;
  size_t i = 4;
  if (i < word.size() && std::strchr("nbrq", word[i]) != nullptr) i++;
  for (; i < word.size(); i++)
    if (word[i] != '!' && word[i] != '?') return false;
  return true;
}

// (book key, move) -> frequency, accumulated the way the guide book loader
// does; problems are reported as test failures naming file, line and word.
typedef std::map<std::pair<uint64_t, Move>, int> GuideTable;

// name is a book of books/, or "../guidebook" for the start-up guide book.
GuideTable LoadAndCheckBook(const std::string& name) {
  GuideTable table;
  const std::string path = DataDir() + "/books/" + name + ".txt";
  const std::vector<std::string> lines = ReadLines(path);
  EXPECT_FALSE(lines.empty()) << path << " is missing or empty";
  std::set<std::string> seen;
  int move_lines = 0;
  for (size_t n = 0; n < lines.size(); n++) {
    const std::string& line = lines[n];
    const std::string where = name + ".txt:" + std::to_string(n + 1);
    if (!line.empty() && line[0] == ';') continue;
    // The loader reads 249 characters a line and cuts words at single blanks.
    EXPECT_LT(line.size(), 250u) << where << ": line too long";
    EXPECT_EQ(line.find_first_of("\t\r"), std::string::npos) << where << ": tab or CR";
    EXPECT_FALSE(line.empty()) << where << ": empty line";
    EXPECT_TRUE(line.empty() ||
                (line.front() != ' ' && line.back() != ' ' && line.find("  ") == std::string::npos))
        << where << ": words must be separated by single blanks";
    EXPECT_TRUE(seen.insert(line).second) << where << ": duplicate line";
    move_lines++;

    Position pos;
    SetupFromFen(pos, START_FEN);
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      EXPECT_TRUE(WellFormedWord(word)) << where << ": malformed word " << word;
      const Move move = TextToMove(pos, word.c_str());
      if (move == 0 || !IsPseudoLegal(pos, move)) {
        ADD_FAILURE() << where << ": " << word << " is no move here; the line stops early";
        break;
      }
      Move legal[MAX_MOVES];
      const int count = GenerateLegalMoves(pos, legal);
      if (std::find(legal, legal + count, move) == legal + count) {
        ADD_FAILURE() << where << ": " << word << " is not legal here";
        break;
      }
      table[{pos.key >> 2, move}] += WordWeight(word);
      UndoInfo undo;
      MakeMove(pos, move, undo);
      if (pos.reversible_plies == 0) pos.history_len = 0;
    }
  }
  EXPECT_GT(move_lines, 0) << name;
  return table;
}

// True when the book offers a move it would play (frequency 1 or more) in the
// position after the given moves.
bool HasPlayableMove(const GuideTable& table, const std::vector<const char*>& moves) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  for (const char* text : moves) {
    UndoInfo undo;
    MakeMove(pos, TextToMove(pos, text), undo);
  }
  for (const auto& entry : table)
    if (entry.first.first == pos.key >> 2 && entry.second >= 1 &&
        IsPseudoLegal(pos, entry.first.second))
      return true;
  return false;
}

TEST(ShippedBooks, StartUpGuideBookIsTheTournamentBook) {
  EXPECT_EQ(LoadAndCheckBook("../guidebook"), LoadAndCheckBook("tournament"));
}

TEST(ShippedBooks, EveryLineIsLegalAndTheCommonFirstMovesAreAnswered) {
  for (const char* name : BOOK_NAMES) {
    SCOPED_TRACE(name);
    const GuideTable table = LoadAndCheckBook(name);
    EXPECT_LT(table.size(), 48000u);
    EXPECT_TRUE(HasPlayableMove(table, {})) << name << ": no first move for White";
    for (const char* first : {"e2e4", "d2d4", "c2c4", "g1f3"})
      EXPECT_TRUE(HasPlayableMove(table, {first})) << name << ": no answer to " << first;
  }
}

// The empty book is comments only, and choosing it empties the guide book.
TEST(ShippedBooks, TheEmptyBookHoldsNoMoves) {
  for (const std::string& line : ReadLines(DataDir() + "/books/" + EMPTY_BOOK + ".txt"))
    EXPECT_TRUE(!line.empty() && line[0] == ';') << line;
  const int saved_count = GuideBookCount;
  std::vector<BookEntry> saved(GuideBook, GuideBook + GuideBookCount);
  ASSERT_TRUE(LoadGuideBook((DataDir() + "/books/" + EMPTY_BOOK + ".txt").c_str()));
  EXPECT_EQ(GuideBookCount, 0);
  std::copy(saved.begin(), saved.end(), GuideBook);
  GuideBookCount = saved_count;
}

// Positions after `plies` plies that the book can reach choosing only moves
// it would play itself, from the start position.
size_t ReachablePositions(const GuideTable& table, Position& pos, int plies,
                          std::set<uint64_t>& seen) {
  if (plies == 0) {
    seen.insert(pos.key);
    return seen.size();
  }
  std::vector<Move> moves;
  for (const auto& entry : table)
    if (entry.first.first == pos.key >> 2 && entry.second >= 1 &&
        IsPseudoLegal(pos, entry.first.second))
      moves.push_back(entry.first.second);
  for (Move move : moves) {
    UndoInfo undo;
    MakeMove(pos, move, undo);
    ReachablePositions(table, pos, plies - 1, seen);
    UnmakeMove(pos, move, undo);
  }
  return seen.size();
}

// Self-play from a book repeats the same openings when the engine's own
// choices are few in the first moves: every book must branch out within four
// moves a side, the start-up book most of all.
TEST(ShippedBooks, EveryBookOpensManyLines) {
  for (const char* name : BOOK_NAMES) {
    const GuideTable table = LoadAndCheckBook(name);
    Position pos;
    SetupFromFen(pos, START_FEN);
    std::set<uint64_t> seen;
    const size_t least = std::string(name) == "tournament" ? 45 : 24;
    EXPECT_GE(ReachablePositions(table, pos, 8, seen), least)
        << name << ": too few positions after 8 plies";
  }
}

// Names in a combo list " var A var B".
std::vector<std::string> ListNames(const char* list) {
  std::vector<std::string> names;
  std::istringstream words(list);
  std::string word;
  while (words >> word) {
    if (word == "var") continue;
    names.push_back(word);
  }
  return names;
}

std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) names.insert(entry.path().filename().string());
  return names;
}

std::set<std::string> WithTxt(const std::vector<std::string>& names) {
  std::set<std::string> files;
  for (const std::string& name : names) files.insert(name + ".txt");
  return files;
}

struct ShippedConfig : testing::Test {
  void SetUp() override { ReadConfigFile((DataDir() + "/tarvik.ini").c_str()); }
};

TEST_F(ShippedConfig, ListsNameExactlyTheShippedFiles) {
  EXPECT_EQ(Options.user_mode, USER_NORMAL);
  const std::vector<std::string> books = ListNames(Options.book_list);
  const std::vector<std::string> levels = ListNames(Options.strength_list);
  const std::vector<std::string> styles = ListNames(Options.style_list);
  std::vector<std::string> offered = {EMPTY_BOOK};
  offered.insert(offered.end(), std::begin(BOOK_NAMES), std::end(BOOK_NAMES));
  EXPECT_EQ(books, offered);
  EXPECT_EQ(WithTxt(books), FileNames(DataDir() + "/books"));
  std::vector<std::string> personalities = levels;
  personalities.insert(personalities.end(), styles.begin(), styles.end());
  EXPECT_EQ(WithTxt(personalities), FileNames(DataDir() + "/personalities"));
  EXPECT_EQ(WithTxt(personalities).size(), personalities.size()) << "a name is listed twice";

  // Each list is " var NAME" repeated, exactly as the combo line prints it.
  for (const char* list : {Options.book_list, Options.strength_list, Options.style_list}) {
    std::string rebuilt;
    for (const std::string& name : ListNames(list)) rebuilt += " var " + name;
    EXPECT_EQ(rebuilt, list);
  }
  // The announced defaults of Strength and Book are among the offers, and
  // the names fit the option's file-name fields.
  EXPECT_NE(std::find(levels.begin(), levels.end(), "GM"), levels.end());
  EXPECT_NE(std::find(books.begin(), books.end(), "tournament"), books.end());
  EXPECT_NE(std::find(styles.begin(), styles.end(), "Tarvik"), styles.end());
  for (const std::string& name : personalities) EXPECT_LE(name.size(), 11u) << name;
  for (const std::string& name : books) EXPECT_LE(name.size(), 19u) << name;
}

struct OptionRange {
  const char* name;
  int low, high;
};
const OptionRange STYLE_OPTIONS[] = {
    {"Queen", 0, 1200},      {"Rook", 0, 1200},       {"Bishop", 0, 1200},   {"Knight", 0, 1200},
    {"OwnMobility", 0, 300}, {"OppMobility", 0, 300}, {"OwnAttack", 0, 300}, {"OppAttack", 0, 300},
};

// name -> value of every "setoption name X value N" line; other option
// lines and lines that merely mention "setoption" fail.
std::map<std::string, int> ReadPersonality(const std::string& name) {
  std::map<std::string, int> values;
  const std::string path = DataDir() + "/personalities/" + name + ".txt";
  const std::vector<std::string> lines = ReadLines(path);
  EXPECT_FALSE(lines.empty()) << path;
  for (size_t n = 0; n < lines.size(); n++) {
    const std::string where = name + ".txt:" + std::to_string(n + 1);
    std::istringstream words(lines[n]);
    std::string first, key, option, value_word, number, extra;
    words >> first;
    if (first != "setoption") {
      EXPECT_EQ(lines[n].find("setoption"), std::string::npos) << where << ": not an option line";
      continue;
    }
    words >> key >> option >> value_word >> number >> extra;
    const bool numeric =
        !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    EXPECT_TRUE(key == "name" && value_word == "value" && numeric && extra.empty())
        << where << ": expected \"setoption name X value N\"";
    EXPECT_EQ(values.count(option), 0u) << where << ": " << option << " set twice";
    values[option] = numeric ? std::stoi(number) : -1;
  }
  return values;
}

TEST_F(ShippedConfig, PersonalitiesSetTheirOptionsWithinRange) {
  for (const std::string& level : ListNames(Options.strength_list)) {
    const std::map<std::string, int> values = ReadPersonality(level);
    ASSERT_EQ(values.size(), 1u) << level << " should set only UCI_Elo";
    ASSERT_EQ(values.count("UCI_Elo"), 1u) << level;
    EXPECT_GE(values.at("UCI_Elo"), 600) << level;
    EXPECT_LE(values.at("UCI_Elo"), 2600) << level;
  }
  for (const std::string& style : ListNames(Options.style_list)) {
    const std::map<std::string, int> values = ReadPersonality(style);
    EXPECT_EQ(values.size(), std::size(STYLE_OPTIONS)) << style << " should set all eight weights";
    for (const OptionRange& option : STYLE_OPTIONS) {
      ASSERT_EQ(values.count(option.name), 1u) << style << " lacks " << option.name;
      EXPECT_GE(values.at(option.name), option.low) << style << " " << option.name;
      EXPECT_LE(values.at(option.name), option.high) << style << " " << option.name;
    }
  }
  // The Tarvik style is the engine's default weights.
  int saved_values[7];
  std::memcpy(saved_values, PieceValue, sizeof(saved_values));
  const EvalWeights saved_weights = Weights;
  SetDefaultWeights();
  const std::map<std::string, int> defaults = {
      {"Queen", PieceValue[QUEEN]},          {"Rook", PieceValue[ROOK]},
      {"Bishop", PieceValue[BISHOP]},        {"Knight", PieceValue[KNIGHT]},
      {"OwnMobility", Weights.own_mobility}, {"OppMobility", Weights.opp_mobility},
      {"OwnAttack", Weights.own_attack},     {"OppAttack", Weights.opp_attack}};
  std::memcpy(PieceValue, saved_values, sizeof(saved_values));
  Weights = saved_weights;
  EXPECT_EQ(ReadPersonality("Tarvik"), defaults);
}

// Each level is placed by its UCI_Elo setting, and a stronger name must get
// a higher setting: retuning one level alone could otherwise leave it above
// the next one. GM is full strength (2600 weakens nothing).
TEST_F(ShippedConfig, LevelSettingsRiseWithTheirNames) {
  std::map<int, int> settings;  // the number of the name -> UCI_Elo
  for (const std::string& level : ListNames(Options.strength_list)) {
    const int setting = ReadPersonality(level).at("UCI_Elo");
    if (level == "GM") {
      EXPECT_EQ(setting, 2600);
      continue;
    }
    ASSERT_EQ(level.compare(0, 3, "Elo"), 0) << level;
    settings[std::stoi(level.substr(3))] = setting;
  }
  ASSERT_GE(settings.size(), 2u);
  for (auto it = std::next(settings.begin()); it != settings.end(); ++it)
    EXPECT_GT(it->second, std::prev(it)->second)
        << "Elo" << it->first << " is set no higher than Elo" << std::prev(it)->first;
  EXPECT_LT(settings.rbegin()->second, 2600);
}

// The opening files of the match tools: every line is a legal move sequence
// from the start position or a FEN the engine accepts, with legal moves after
// an optional "moves".
TEST(MatchOpenings, EveryLineSetsUpALegalPosition) {
  const std::string tools =
      (fs::path(__FILE__).parent_path() / ".." / ".." / "tools").lexically_normal().string();
  for (const char* file : {"openings.txt", "calibration_openings.txt"}) {
    const std::vector<std::string> lines = ReadLines(tools + "/" + file);
    EXPECT_FALSE(lines.empty()) << file;
    int openings = 0;
    for (size_t n = 0; n < lines.size(); n++) {
      const std::string& line = lines[n];
      if (line.empty() || line[0] == '#') continue;
      const std::string where = std::string(file) + ":" + std::to_string(n + 1);
      openings++;
      Position pos;
      std::string moves = line;
      if (line.find('/') != std::string::npos) {
        const size_t at = line.find(" moves ");
        const std::string fen = line.substr(0, at);
        ASSERT_TRUE(SetupFromFen(pos, fen.c_str())) << where << ": bad FEN";
        moves = at == std::string::npos ? "" : line.substr(at + 7);
      } else {
        SetupFromFen(pos, START_FEN);
      }
      std::istringstream words(moves);
      std::string word;
      while (words >> word) {
        const Move move = TextToMove(pos, word.c_str());
        Move legal[MAX_MOVES];
        const int count = GenerateLegalMoves(pos, legal);
        if (move == 0 || std::find(legal, legal + count, move) == legal + count) {
          ADD_FAILURE() << where << ": " << word << " is not legal here";
          break;
        }
        UndoInfo undo;
        MakeMove(pos, move, undo);
      }
    }
    EXPECT_GT(openings, 0) << file;
  }
}

}  // namespace
