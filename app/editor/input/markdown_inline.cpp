/*
 * Parses the inline Markdown of one line into runs. escape() drops the backslashes and notes which
 * characters they protected, Line lists the positions of each kind of delimiter, and Parser walks
 * the line with a stack of frames instead of recursion. Each step takes the construct that starts
 * first, writes the text before it as plain runs and, for a styled span, pushes a frame for its
 * inside, so runs reach the sink in text order. The parser only refers to the escaped text and the
 * sink: both must outlive it.
 */
#include "editor/input/markdown_inline.h"

#include <algorithm>
#include <array>

namespace vellumo {
namespace {

constexpr char16_t kEscapable[] = u"\\`*_[]~<>|=#";

// The view is made from a pointer and ends before the terminating zero, so a zero character in the
// text does not count as escapable.
bool isEscapable(char16_t c) { return std::u16string_view(kEscapable).find(c) != std::u16string_view::npos; }

// The constructs, in the order that breaks ties between equal starts.
enum Construct { codeSpan, link, boldStars, boldUnderscores, strike, highlightSpan, underline, italicStar, italicUnderscore };
// Has to equal the number of constructs above: it sizes the arrays in Frame and bounds the search
// in step().
constexpr int kConstructs = 9;

// Positions where a piece of syntax stands, each kind as a rising list:
// a search is one binary search, and only the characters that are syntax
// take room (a table of the next position per character would cost tens
// of bytes for every character of a long line).
enum Spot {
  doubleStar, doubleUnderscore, doubleTilde, doubleEquals, underlineOpen, underlineClose, backtick, codeOpen,
  openBracket, closeBracket, parenOrSpace, starOpen, starClose, underscoreOpen, underscoreClose
};
// Has to equal the number of spots above, as Line keeps one list for each.
constexpr int kSpots = 15;

// Positions count in the text with its escapes dropped, and each end is exclusive. The target
// fields are filled for links only.
struct Match {
  int start = -1;  // -1: no match
  int end = 0;
  int innerStart = 0;
  int innerEnd = 0;
  int targetStart = 0;
  int targetEnd = 0;
  bool found() const { return start >= 0; }
};

class Line {
 public:
  // Walking the positions upwards leaves each list sorted, which the binary search in next()
  // relies on. Spots may overlap: "***" holds doubleStar at 0 and at 1.
  explicit Line(const EscapedText& text) : text_(text.text), escaped_(text.escaped), n_(int(text.text.size())) {
    for (int i = 0; i < n_; ++i) {
      for (int spot = 0; spot < kSpots; ++spot) {
        if (holds(Spot(spot), i)) spots_[std::size_t(spot)].push_back(i);
      }
    }
  }

  int size() const { return n_; }
  const QString& text() const { return text_; }
  // The first position at or after `from` where `spot` stands; the size
  // when there is none.
  int next(Spot spot, int from) const {
    const auto& at = spots_[std::size_t(spot)];
    const auto found = std::lower_bound(at.begin(), at.end(), from);
    return found == at.end() ? n_ : *found;
  }

  // An escaped character is no delimiter, no word character and no space for these five tests, so
  // it neither opens nor closes a span and does not stop a neighbouring delimiter from doing so.
  bool is(int i, char16_t c) const { return i >= 0 && i < n_ && !escaped_[std::size_t(i)] && text_[i].unicode() == c; }
  bool wordAt(int i) const { return i >= 0 && i < n_ && !escaped_[std::size_t(i)] && isWord(codePointAt(i)); }
  bool wordBefore(int i) const { return i > 0 && !escaped_[std::size_t(i - 1)] && isWord(codePointBefore(i)); }
  bool spaceAt(int i) const { return i >= 0 && i < n_ && !escaped_[std::size_t(i)] && QChar::isSpace(codePointAt(i)); }
  bool spaceBefore(int i) const { return i > 0 && !escaped_[std::size_t(i - 1)] && QChar::isSpace(codePointBefore(i)); }

 private:
  // The underscore counts as a word character. The underscore rules in holds() lean on this to
  // refuse a delimiter that stands next to another one.
  static bool isWord(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c); }
  char32_t codePointAt(int i) const {
    const QChar c = text_[i];
    if (c.isHighSurrogate() && i + 1 < n_ && text_[i + 1].isLowSurrogate()) {
      return QChar::surrogateToUcs4(c, text_[i + 1]);
    }
    return c.unicode();
  }
  // Reads a whole surrogate pair backwards, so that a letter outside the basic plane still counts
  // as a word character before a delimiter.
  char32_t codePointBefore(int i) const {
    const QChar c = text_[i - 1];
    if (c.isLowSurrogate() && i - 2 >= 0 && text_[i - 2].isHighSurrogate()) {
      return QChar::surrogateToUcs4(text_[i - 2], c);
    }
    return c.unicode();
  }
  bool holds(Spot spot, int i) const {
    switch (spot) {
      case doubleStar: return is(i, '*') && is(i + 1, '*');
      case doubleUnderscore: return is(i, '_') && is(i + 1, '_');
      case doubleTilde: return is(i, '~') && is(i + 1, '~');
      case doubleEquals: return is(i, '=') && is(i + 1, '=');
      // Only the angle brackets need the test for escapes; "u" and "/" are not escapable.
      case underlineOpen: return is(i, '<') && i + 2 < n_ && text_[i + 1] == u'u' && is(i + 2, '>');
      case underlineClose:
        return is(i, '<') && i + 3 < n_ && text_[i + 1] == u'/' && text_[i + 2] == u'u' && is(i + 3, '>');
      case backtick: return is(i, '`');
      // The last backtick of a row is the one that opens, and it needs a character after it. The
      // content of a code span is therefore never empty.
      case codeOpen: return is(i, '`') && i + 1 < n_ && !is(i + 1, '`');
      case openBracket: return is(i, '[');
      case closeBracket: return is(i, ']');
      case parenOrSpace: return text_[i] == u')' || QChar::isSpace(codePointAt(i));
      // A star after a word character or before a space does not open, which leaves "a*b" and "2 *
      // 3" alone.
      case starOpen:
        return is(i, '*') && !is(i - 1, '*') && !wordBefore(i) && i + 1 < n_ && !spaceAt(i + 1) && !is(i + 1, '*');
      case starClose: return is(i, '*') && i >= 1 && !spaceBefore(i) && !is(i + 1, '*');
      case underscoreOpen: return is(i, '_') && !wordBefore(i) && i + 1 < n_ && !spaceAt(i + 1) && !is(i + 1, '_');
      // Unlike a star, an underscore does not close before a word character: "*a*b" has a closing
      // star at 2, while "_a_b" has no closing underscore.
      case underscoreClose: return is(i, '_') && i >= 1 && !spaceBefore(i) && !wordAt(i + 1);
    }
    return false;
  }

  const QString& text_;
  const std::vector<bool>& escaped_;
  int n_;
  std::array<std::vector<int>, kSpots> spots_;
};

// One string being parsed: the whole line, or the inner text of a styled
// span. Its own start (`pos`, which moves on) and end are string edges for
// the lookarounds of the italic rules.
struct Frame {
  int pos = 0;
  int to = 0;
  std::vector<TextMark> marks;
  std::optional<std::string> highlight;
  int depth = 0;
  // Each construct's next match from `pos` on; for the italic rules, from
  // `pos` + 1 (a start at `pos` is looked at anew each time).
  std::array<Match, kConstructs> cached;
  // Tells a construct not yet searched for from one searched for without a match; both have a
  // cached start of -1.
  std::array<bool, kConstructs> known{};
};

class Parser {
 public:
  Parser(const EscapedText& text, const MarkdownInline::RunSink& sink) : line_(text), sink_(sink) {}

  void run(const std::vector<TextMark>& marks, const std::optional<std::string>& highlight) {
    frames_.push_back(Frame{0, line_.size(), marks, highlight, 0, {}, {}});
    while (!frames_.empty()) step();
  }

 private:
  void step() {
    const std::size_t top = frames_.size() - 1;
    Frame& frame = frames_[top];
    // The frame is used up. Its parent, if there is one, goes on from its own pos, which was
    // already set behind the closing delimiter.
    if (frame.pos >= frame.to) {
      frames_.pop_back();
      return;
    }
    // The earliest start wins, even over a span that would close later. In "**a `b** c`" bold
    // starts at 0 and ends before 8; its frame stops at 6, so the backtick at 4 finds no partner
    // there and stays plain text.
    Match best;
    int bestConstruct = -1;
    for (int c = 0; c < kConstructs; ++c) {
      const Match match = matchOf(frame, Construct(c));
      if (match.found() && (!best.found() || match.start < best.start)) {
        best = match;
        bestConstruct = c;
      }
    }
    if (!best.found()) {
      plain(frame.pos, frame.to, frame.marks, frame.highlight);
      frame.pos = frame.to;
      return;
    }
    plain(frame.pos, best.start, frame.marks, frame.highlight);
    // Moved on before a child is pushed: push_back may relocate the frames, after which this
    // reference must not be used.
    frame.pos = best.end;
    switch (Construct(bestConstruct)) {
      // The content is taken as it stands, with no search for further syntax and no page address
      // turned into a mention.
      case codeSpan: {
        std::vector<TextMark> marks = frame.marks;
        marks.push_back(TextMark::code);
        sink_(TextRun(slice(best.innerStart, best.innerEnd).toUtf8().toStdString(), marks, frame.highlight));
        return;
      }
      case link: {
        const std::string target = slice(best.targetStart, best.targetEnd).toUtf8().toStdString();
        // With a target that a run may not carry, the label is still written, just without a link.
        // Styles inside a label are not parsed, so its stars remain as text.
        const std::optional<std::string> href =
            TextRun::isValidLink(target) ? std::optional<std::string>(target) : std::nullopt;
        append(MarkdownInline::plainRuns(slice(best.innerStart, best.innerEnd), frame.marks, frame.highlight, href));
        return;
      }
      default: break;
    }
    std::vector<TextMark> marks = frame.marks;
    std::optional<std::string> highlight = frame.highlight;
    switch (Construct(bestConstruct)) {
      case boldStars:
      case boldUnderscores: marks.push_back(TextMark::bold); break;
      case strike: marks.push_back(TextMark::strike); break;
      // A highlight replaces the one inherited from the parent, whereas marks add up.
      case highlightSpan: highlight = MarkdownInline::kHighlightColor; break;
      case underline: marks.push_back(TextMark::underline); break;
      default: marks.push_back(TextMark::italic); break;
    }
    const int depth = frame.depth + 1;
    // Beyond the depth limit the inside still gets its style, but any syntax in it is written as
    // plain text.
    if (depth > MarkdownInline::kMaxNesting) {
      plain(best.innerStart, best.innerEnd, marks, highlight);
      return;
    }
    frames_.push_back(Frame{best.innerStart, best.innerEnd, std::move(marks), std::move(highlight), depth, {}, {}});
  }

  Match matchOf(Frame& frame, Construct construct) {
    const auto index = std::size_t(construct);
    const bool italic = construct == italicStar || construct == italicUnderscore;
    if (italic) {
      // The list of opening spots is judged by the neighbours in the whole line, so a delimiter
      // right at pos needs its own test. In "_*a*_" the star at 1 follows an underscore, a word
      // character, and is missing from the list, yet it opens the inner string.
      const Match atStart = italicAt(frame, construct, frame.pos);
      if (atStart.found()) return atStart;
    }
    Match& cached = frame.cached[index];
    const int from = italic ? frame.pos + 1 : frame.pos;
    // A cached match holds until pos passes its start. A failed search holds for the rest of the
    // frame, because a later start could only look for its closing delimiter further on. This
    // spares a new search for each construct at each step.
    if (!frame.known[index] || (cached.found() && cached.start < from)) {
      cached = search(frame, construct, from);
      frame.known[index] = true;
    }
    return cached;
  }

  // The first match starting at `from` or later (never at a string's start
  // for the italic rules: see italicAt).
  Match search(const Frame& frame, Construct construct, int from) const {
    const int to = frame.to;
    switch (construct) {
      case codeSpan: {
        const int start = line_.next(codeOpen, from);
        if (start >= to) return {};
        const int close = line_.next(backtick, start + 1);
        if (close >= to) return {};
        return {start, close + 1, start + 1, close};
      }
      case link: return searchLink(from, to);
      case boldStars: return delimited(doubleStar, doubleStar, 2, 2, from, to);
      case boldUnderscores: return delimited(doubleUnderscore, doubleUnderscore, 2, 2, from, to);
      case strike: return delimited(doubleTilde, doubleTilde, 2, 2, from, to);
      case highlightSpan: return delimited(doubleEquals, doubleEquals, 2, 2, from, to);
      case underline: return delimited(underlineOpen, underlineClose, 3, 4, from, to);
      case italicStar:
      case italicUnderscore: {
        const int start = line_.next(construct == italicStar ? starOpen : underscoreOpen, from);
        if (start >= to) return {};
        const int close = italicClose(frame, construct, start + 2);
        if (close < 0) return {};
        return {start, close + 1, start + 1, close};
      }
    }
    return {};
  }

  // An opening delimiter, at least one character, the first closing one.
  Match delimited(Spot open, Spot close, int openLength, int closeLength, int from, int to) const {
    // For "**a**" start is 0, the closing pair is sought from 3 and found there, giving the inside
    // 2 to 3 and the end 5. When nothing is found, next() returns the line's size, which fails the
    // same bounds checks as a span reaching past the frame.
    const int start = line_.next(open, from);
    if (start + openLength > to) return {};
    const int end = line_.next(close, start + openLength + 1);
    if (end + closeLength > to) return {};
    return {start, end + closeLength, start + openLength, end};
  }

  Match searchLink(int from, int to) const {
    int start = line_.next(openBracket, from);
    while (start < to) {
      // The first "[" takes the first "]" after it, so "[a [b](x)" is one link labelled "a [b". An
      // empty "[]" is passed over, and the search goes on with the next "[".
      const int close = line_.next(closeBracket, start + 1);
      if (close >= to) return {};
      if (close == start + 1) {
        start = line_.next(openBracket, start + 1);
        continue;
      }
      // Every "[" before `close` shares this "]": they all fail together.
      if (close + 2 < to && line_.text()[close + 1] == u'(') {
        const int end = line_.next(parenOrSpace, close + 2);
        // White space or nothing before the ")" means this is no link.
        if (end > close + 2 && end < to && line_.text()[end] == u')') {
          return {start, end + 1, start + 1, close, close + 2, end};
        }
      }
      start = line_.next(openBracket, close + 1);
    }
    return {};
  }

  // An italic span opening right at the string's start, where nothing
  // stands before the delimiter.
  Match italicAt(const Frame& frame, Construct construct, int start) const {
    const char16_t delimiter = construct == italicStar ? u'*' : u'_';
    if (!line_.is(start, delimiter) || start + 1 >= frame.to || line_.spaceAt(start + 1) ||
        line_.is(start + 1, delimiter)) {
      return {};
    }
    // Starting two further on keeps at least one character between the delimiters.
    const int close = italicClose(frame, construct, start + 2);
    if (close < 0) return {};
    return {start, close + 1, start + 1, close};
  }

  // The first closing delimiter at `from` or later; the last character of
  // the string has nothing after it.
  int italicClose(const Frame& frame, Construct construct, int from) const {
    const bool star = construct == italicStar;
    const int close = line_.next(star ? starClose : underscoreClose, from);
    // A close before the frame's last character can be taken from the list, since its right-hand
    // neighbour belongs to the same string. The last character is tested afresh, because the list
    // judged it by what follows outside the frame.
    if (close < frame.to - 1) return close;
    const int last = frame.to - 1;
    if (last >= from && line_.is(last, star ? u'*' : u'_') && !line_.spaceBefore(last)) return last;
    return -1;
  }

  QStringView slice(int from, int to) const { return QStringView(line_.text()).sliced(from, to - from); }
  void plain(int from, int to, const std::vector<TextMark>& marks, const std::optional<std::string>& highlight) {
    if (from < to) append(MarkdownInline::plainRuns(slice(from, to), marks, highlight));
  }
  void append(std::vector<InlineRun> runs) {
    for (auto& run : runs) sink_(std::move(run));
  }

  Line line_;
  const MarkdownInline::RunSink& sink_;
  std::vector<Frame> frames_;
};

// Lower case only, the same digits that PageLink::uidOf accepts.
bool isLowerHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

}  // namespace

EscapedText MarkdownInline::escape(QStringView text) {
  EscapedText out;
  if (!text.contains(u'\\')) {
    // Nothing to drop: the text is read where it lies (a long line is not
    // copied), so it must outlive the result.
    out.text = QString::fromRawData(text.data(), text.size());
    out.escaped.assign(std::size_t(text.size()), false);
    return out;
  }
  out.text.reserve(text.size());
  out.escaped.reserve(std::size_t(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A backslash at the end or before any other character stays as text. Pairs are consumed from
    // the left: two backslashes and a star give one escaped backslash and a star that still works
    // as syntax.
    if (text[i] == u'\\' && i + 1 < text.size() && isEscapable(text[i + 1].unicode())) {
      out.text.append(text[++i]);
      out.escaped.push_back(true);
    } else {
      out.text.append(text[i]);
      out.escaped.push_back(false);
    }
  }
  return out;
}

namespace {

// Holds the first character of each construct, so a new construct needs its opening character here
// as well. Escaped characters count too, which merely sends such a line through the parser.
bool withoutSyntax(const EscapedText& text) {
  static const QString kSyntax = QStringLiteral("*_~=<`[");
  return std::none_of(text.text.begin(), text.text.end(), [](QChar c) { return kSyntax.contains(c); });
}

}  // namespace

std::vector<InlineRun> MarkdownInline::parseInline(const EscapedText& text, const std::vector<TextMark>& marks,
                                                   const std::optional<std::string>& highlight) {
  if (withoutSyntax(text)) return plainRuns(text.text, marks, highlight);
  std::vector<InlineRun> runs;
  // The function made from the lambda is a temporary that lasts until the end of this statement.
  // As the parser keeps a reference to it, run() has to be called in the same statement.
  Parser(text, [&runs](InlineRun&& run) { runs.push_back(std::move(run)); }).run(marks, highlight);
  return runs;
}

void MarkdownInline::parseInline(const EscapedText& text, const RunSink& sink) {
  if (withoutSyntax(text)) {
    for (auto& run : plainRuns(text.text)) sink(std::move(run));
    return;
  }
  Parser(text, sink).run({}, std::nullopt);
}

// Splits text at internal page addresses, giving a mention for each and text runs for what lies
// between. Mentions carry no marks, highlight or link, and empty text gives no runs.
std::vector<InlineRun> MarkdownInline::plainRuns(QStringView text, const std::vector<TextMark>& marks,
                                                 const std::optional<std::string>& highlight,
                                                 const std::optional<std::string>& link) {
  static const QString kPrefix = QStringLiteral("vellumo://page/");
  constexpr int kUidLength = 32;
  std::vector<InlineRun> runs;
  auto textRun = [&](qsizetype from, qsizetype to) {
    if (from < to) runs.push_back(TextRun(text.sliced(from, to - from).toUtf8().toStdString(), marks, highlight, link));
  };
  qsizetype done = 0;
  qsizetype at = text.indexOf(kPrefix);
  while (at >= 0) {
    // The prefix has 15 characters: an address found at 4 has its uid from 19 to 51, and text goes
    // on from 51.
    const qsizetype uid = at + kPrefix.size();
    bool valid = uid + kUidLength <= text.size();
    for (qsizetype i = uid; valid && i < uid + kUidLength; ++i) valid = isLowerHex(text[i]);
    if (valid) {
      textRun(done, at);
      runs.push_back(MentionRun{text.sliced(uid, kUidLength).toUtf8().toStdString()});
      done = uid + kUidLength;
    }
    // After a malformed uid the search resumes one character further on, and the text passed over
    // stays in the pending run because done has not moved.
    at = text.indexOf(kPrefix, valid ? done : at + 1);
  }
  textRun(done, text.size());
  return runs;
}

}  // namespace vellumo
