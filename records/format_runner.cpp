// The format-directed statement runner.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "format_runner.hpp"
#include "numeric.hpp"

namespace rec::detail {


// Takes the target apart, compiles the layout and, for a channel, prepares the first record: a
// read fetches it, failing at once if the file's end was already met, and a write begins one.
// Every failure sets status_ and returns early, so put, get and finish then only return that
// status.
FormattedStatement::FormattedStatement(Target target, std::string_view layout_text, Exits exits)
    : exits_(exits) {
  int unit = -1;
  std::visit(
      [&](auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, ChannelOut>) {
          unit = t.unit;
        } else if constexpr (std::is_same_v<T, ChannelIn>) {
          unit = t.unit;
          reading_ = true;
        } else if constexpr (std::is_same_v<T, TextOut>) {
          internal_ = true;
          text_out_ = t.record;
        } else {
          internal_ = true;
          reading_ = true;
          // A record with no data still gets a non-null empty view, so char_at reports the
          // record's end at column 0.
          text_in_ = t.record.data() == nullptr ? std::string_view("", 0) : t.record;
        }
      },
      target);
  info_.internal = internal_;
  info_.unit = unit;
  info_.reading = reading_;
  info_.layout = layout_text;
  // compile may keep the layout in owned_layout_; a null result means the layout text does not
  // compile.
  layout_ = compile(layout_text, owned_layout_);
  if (layout_ == nullptr) {
    status_ = fail(kErrorInFormat, internal_ ? "startint" : "startio", info_, exits_);
    return;
  }
  // From here the report shows the compiled layout's own text.
  info_.layout = layout_->text;
  if (!internal_) {
    channel_ = &ChannelTable::instance().ensure(unit, reading_, layout_->text);
    info_.name = channel_->name();
    if (reading_) {
      if (channel_->eof()) {
        status_ = fail(kEndOfFile, "read start", info_, exits_);
        return;
      }
      channel_->begin_reading();
      if (const int err = channel_->next_record(); err != 0) {
        status_ = failed(err, "read");
        return;
      }
    } else if (const int err = channel_->begin_record(); err != 0) {
      status_ = failed(err, "write");
      return;
    }
  }
  // Frame 0 is the whole layout, run once; its End is the layout's final ")", and pc_ starts on
  // the step after index 0.
  stack_[0] = Frame{0, 1};
  depth_ = 1;
  pc_ = 1;
}

// For a write the partial record is discarded before reporting; fail returns the code only when
// the statement has the matching exit and otherwise does not return.
int FormattedStatement::failed(int code, std::string_view context) {
  if (channel_ != nullptr && !reading_) channel_->discard_record();
  // Once a file's end was met, every later read reports it at once.
  if (channel_ != nullptr && code == kEndOfFile) channel_->mark_eof();
  status_ = fail(code, context, info_, exits_);
  return status_;
}

// Processes steps up to the next data step. Returns its index, or -1 when the
// statement ends there (no item, or the layout's end without items).
int FormattedStatement::advance(bool have_item) {
  // pc_ always stands on a step that has not run yet; each_element steps it past a data step after
  // the transfer.
  const auto& steps = layout_->steps;
  for (;;) {
    const Step& s = steps[static_cast<std::size_t>(pc_)];
    switch (s.op) {
      case Op::Begin:
        // The group's repeat count goes into a new frame; the group body starts on the step after
        // its Begin.
        stack_[depth_++] = Frame{pc_, s.repeat};
        ++pc_;
        break;
      case Op::End: {
        Frame& f = stack_[depth_ - 1];
        // With repeat 3, left goes 3 to 2 and 2 to 1 with a jump back each time, then 1 to 0 pops
        // the frame, so the body runs three times.
        if (--f.left > 0) {
          pc_ = f.begin + 1;
          break;
        }
        --depth_;
        if (depth_ > 0) {
          ++pc_;
          break;
        }
        // The layout's final ")".
        if (!have_item) return -1;
        // Restarting with items left but no item taken since the last restart would loop without
        // end.
        if (!consumed_since_reversion_) {
          failed(kErrorInFormat, "fmt");  // items left, but nothing can take them
          return -2;
        }
        consumed_since_reversion_ = false;
        if (int st = next_record(); st != 0) return -2;
        stack_[0] = Frame{0, 1};
        depth_ = 1;
        // Reversion restarts at the layout's reversion step, or at step 1 when that is 0, with a
        // fresh outer frame and a new record.
        pc_ = layout_->reversion == 0 ? 1 : layout_->reversion;
        break;
      }
      case Op::I:
      case Op::F:
      case Op::D:
      case Op::A:
        // With no item in hand the statement stops before a data step, so trailing moves and
        // literals after the last item still run.
        return have_item ? pc_ : -1;
      case Op::X:
        // X counts from a pending move when there is one, so moves add up: at column 4, 2X then 3X
        // leave the pending column at 9.
        move_to((has_pending_ ? pending_ : col_) + static_cast<std::size_t>(s.w));
        ++pc_;
        break;
      case Op::T:
        // T columns count from 1, record indices from 0.
        move_to(static_cast<std::size_t>(s.w - 1));
        ++pc_;
        break;
      case Op::Slash:
        if (next_record() != 0) return -2;
        ++pc_;
        break;
      case Op::Lit:
        if (reading_) {
          failed(kErrorInFormat, "fmt");
          return -2;
        }
        if (put_chars(s.lit) != 0) return -2;
        ++pc_;
        break;
    }
  }
}

// The move is only recorded; put_chars applies it on output, skip_pending on input, and
// next_record drops it.
void FormattedStatement::move_to(std::size_t column) {
  pending_ = column;
  has_pending_ = true;
}

// Output: places characters at the current column, applying a pending move.
int FormattedStatement::put_chars(std::string_view chars) {
  if (internal_) {
    // col_ may run past L; characters beyond the record are cut but col_ still counts them.
    const std::size_t L = text_out_.size();
    if (has_pending_) {
      // A move to or beyond the record's end fails even if nothing would be written there.
      if (pending_ >= L) return failed(kOffEndOfRecord, "recend");
      // Columns skipped by a forward move past the high-water mark become blanks; a backward move
      // leaves written text in place.
      for (std::size_t i = hw_; i < pending_; ++i) text_out_[i] = ' ';
      if (pending_ > hw_) hw_ = pending_;
      col_ = pending_;
      has_pending_ = false;
    }
    if (col_ < L && !chars.empty())
      std::memcpy(text_out_.data() + col_, chars.data(), std::min(chars.size(), L - col_));
    col_ += chars.size();
    // hw_ is capped at L: with L 10, col_ 8 and "abcd", two characters are copied, col_ becomes 12
    // and hw_ 10.
    hw_ = std::max(hw_, std::min(col_, L));
    return 0;
  }
  if (has_pending_) {
    col_ = pending_;
    has_pending_ = false;
  }
  channel_->place(col_, chars);
  col_ += chars.size();
  hw_ = std::max(hw_, col_);
  return 0;
}

// Ends the current record and starts the next one ("/" or reversion).
int FormattedStatement::next_record() {
  has_pending_ = false;
  col_ = 0;
  if (internal_) {
    // A text record is a single record: there is no next one.
    return reading_ ? failed(kEndOfFile, "fmt") : failed(kOffEndOfRecord, "recend");
  }
  if (reading_) {
    // The rest of the current record is passed over before the next one is fetched.
    channel_->skip_record();
    if (const int err = channel_->next_record(); err != 0) return failed(err, "read");
    return 0;
  }
  // The new output record starts empty, so its high-water mark restarts at 0.
  hw_ = 0;
  channel_->end_record();
  return 0;
}

int FormattedStatement::char_at(std::size_t i) const {
  if (internal_) {
    // Bytes come back as values 0 to 255, so they never collide with the negative end markers.
    return i < text_in_.size() ? static_cast<unsigned char>(text_in_[i]) : kEndOfRecord;
  }
  return channel_->at(i);
}

// Input: applies a pending move by skipping characters.
int FormattedStatement::skip_pending() {
  if (!has_pending_) return 0;
  has_pending_ = false;
  // Only a forward move checks the last column it skips for the data's end; a backward move is
  // always taken.
  if (pending_ > col_ && char_at(pending_ - 1) == kEndOfData) return failed(kEndOfFile, "fmt");
  col_ = pending_;
  return 0;
}

int FormattedStatement::transfer_out(const Step& s, Kind kind, const void* p, std::size_t length) {
  scratch_.clear();
  if (kind == Kind::text) {
    if (s.op != Op::A) return failed(kErrorInFormat, "fmt");
    const auto* text = static_cast<const char*>(p);
    // A without a width writes the whole field.
    if (s.w < 0) {
      return put_chars(std::string_view(text, length));
    }
    const auto w = static_cast<std::size_t>(s.w);
    if (w <= length) return put_chars(std::string_view(text, w));  // its first w characters
    // A width wider than the text right-justifies it: A5 with the two-character "ab" writes three
    // blanks then "ab".
    scratch_.append(w - length, ' ');
    scratch_.append(text, std::min(w, length));
    return put_chars(scratch_);
  }
  double x = 0;
  std::int32_t iv = 0;
  // Every number is edited from a double; an integer also keeps its exact value in iv for I.
  switch (kind) {
    case Kind::integer:
      iv = *static_cast<const std::int32_t*>(p);
      x = iv;
      break;
    case Kind::real32:
      x = static_cast<double>(*static_cast<const float*>(p));
      break;
    case Kind::real64:
      x = *static_cast<const double*>(p);
      break;
    case Kind::text:
      break;
  }
  switch (s.op) {
    case Op::I:
      if (kind != Kind::integer) iv = whole_part(x);  // a real under I: its whole part
      edit_int(scratch_, iv, s.w, s.d);
      break;
    case Op::F:
      edit_fixed(scratch_, x, s.w, s.d);
      break;
    case Op::D:
      edit_exp(scratch_, x, s.w, s.d);
      break;
    // A data step other than I, F or D with a number is a layout error.
    default:
      return failed(kErrorInFormat, "fmt");
  }
  return put_chars(scratch_);
}

int FormattedStatement::transfer_in(const Step& s, Kind kind, void* p, std::size_t length) {
  if (int st = skip_pending(); st != 0) return st;
  if (kind == Kind::text) {
    if (s.op != Op::A) return failed(kErrorInFormat, "fmt");
    auto* text = static_cast<char*>(p);
    const std::size_t w = s.w < 0 ? length : static_cast<std::size_t>(s.w);
    // A width wider than the field keeps the rightmost characters: A5 into a 3-character field
    // passes over the first two columns and stores the last three.
    std::size_t skip = w > length ? w - length : 0;
    const std::size_t take = std::min(w, length);
    for (std::size_t k = 0; k < w; ++k) {
      const int c = char_at(col_);
      if (c == kEndOfData) return failed(kEndOfFile, "fmt");
      ++col_;
      if (k < skip) continue;
      // Columns past the record's end read as blanks; the data's end fails the statement.
      text[k - skip] = c == kEndOfRecord ? ' ' : static_cast<char>(c);
    }
    // A width narrower than the field leaves the rest of the field blank.
    for (std::size_t k = take; k < length; ++k) text[k] = ' ';
    return 0;
  }
  if (s.op == Op::I) return read_int(s, kind, p);
  if (s.op == Op::F || s.op == Op::D) return read_real(s, kind, p);
  return failed(kErrorInFormat, "fmt");
}

// Next character of a numeric input field of which `left` columns remain:
// blanks are passed over wherever they stand; a comma (consumed) or the end
// of the record ends the field early.
int FormattedStatement::field_char(int& left) {
  while (left > 0) {
    const int c = char_at(col_);
    if (c == kEndOfData) return kEndOfData;
    // The record's end is not consumed, so later fields also stop there at once.
    if (c == kEndOfRecord) return kFieldEnd;
    ++col_;
    --left;
    if (c == ',') return kFieldEnd;
    if (c != ' ') return c;
  }
  return kFieldEnd;
}

int FormattedStatement::read_int(const Step& s, Kind kind, void* p) {
  IntFieldText number;
  int left = s.w;
  for (int c; (c = field_char(left)) != kFieldEnd;) {
    if (c == kEndOfData) return failed(kEndOfFile, "fmt");
    if (!number.take(static_cast<char>(c))) {
      // The digits taken so far are stored before the failure is reported.
      store_number(kind, p, 0, number.value(), true);
      return failed(kUnexpectedCharacter, "fmt");
    }
  }
  store_number(kind, p, 0, number.value(), true);
  return 0;
}

int FormattedStatement::read_real(const Step& s, Kind kind, void* p) {
  RealFieldText number;
  int left = s.w;
  for (int c; (c = field_char(left)) != kFieldEnd;) {
    if (c == kEndOfData) return failed(kEndOfFile, "fmt");
    if (!number.take(static_cast<char>(c))) return failed(kUnexpectedCharacter, "fmt");
  }
  // A field of only blanks, signs or other incomplete text is rejected; nothing is stored.
  if (!number.complete()) return failed(kUnexpectedCharacter, "fmt");
  store_number(kind, p, number.value(s.d), 0, false);
  return 0;
}

// Runs `transfer(step, element)` for each of `count` elements, each on the
// next data step of the layout.
template <typename Transfer>
int FormattedStatement::each_element(std::size_t count, Transfer transfer) {
  // Once a statement has failed, later items are ignored and the same status returns.
  if (status_ != 0) return status_;
  try {
    for (std::size_t i = 0; i < count; ++i) {
      const int at = advance(true);
      // With an item in hand advance returns a negative only after a failure, whose code status_
      // holds.
      if (at < 0) return status_;
      if (transfer(layout_->steps[static_cast<std::size_t>(at)], i) != 0) return status_;
      // Marks progress so a later reversion is allowed to restart the layout.
      consumed_since_reversion_ = true;
      ++pc_;
    }
  } catch (const std::bad_alloc&) {
    // The partial output record is dropped before the report ends the program.
    if (channel_ != nullptr && !reading_) channel_->discard_record();
    failure_report(kOutOfFreeSpace, "malloc failure", info_);
  }
  return status_;
}

int FormattedStatement::put(const Item& item) {
  if (reading_) return status_;
  // Element i lies i * stride bytes past the item's start.
  const std::size_t stride = item_stride(item.kind(), item.length());
  return each_element(item.count(), [&](const Step& s, std::size_t i) {
    const auto* p = static_cast<const char*>(item.data()) + i * stride;
    return transfer_out(s, item.kind(), p, item.length());
  });
}

int FormattedStatement::get(const Into& item) {
  if (!reading_) return status_;
  const std::size_t stride = item_stride(item.kind(), item.length());
  return each_element(item.count(), [&](const Step& s, std::size_t i) {
    auto* p = static_cast<char*>(item.data()) + i * stride;
    return transfer_in(s, item.kind(), p, item.length());
  });
}

int FormattedStatement::finish() {
  if (status_ != 0) return status_;
  // Runs the layout's steps after the last item, up to its next data step or its end, so trailing
  // literals, moves and slashes still take effect.
  if (advance(false) == -2) return status_;
  return end_statement();
}

int FormattedStatement::end_statement() {
  if (internal_) {
    if (!reading_) {
      // A text record written is blank-filled from the high-water mark to its end.
      for (std::size_t i = hw_; i < text_out_.size(); ++i) text_out_[i] = ' ';
    }
    return 0;
  }
  if (reading_) {
    // The rest of the record is skipped; a last line without its line-feed
    // leaves the file at its end.
    channel_->skip_record();
    return 0;
  }
  channel_->end_record();
  return 0;
}

}  // namespace rec::detail
