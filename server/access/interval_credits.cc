/*
 * Updates an interval terminal's credits in the person's access record after a passage.
 * TakeFromInterval asks IntervalRule which of the record's intervals holds the passage, then
 * consumes one credit or reports a debt. ReleasedIntervalEntry handles the on-line case, consuming
 * a credit already found when one is pending. UploadedIntervalEntry also moves the last-passage
 * fields before taking the credit.
 */
#include "server/access/interval_credits.h"

#include <string>

#include "server/access/access_update.h"
#include "server/access/calendar.h"
#include "server/access/record_fields.h"
#include "server/access/time_bands.h"

namespace vonel {

namespace {

namespace a = access_pos;

// Interval i's credit count is the two decimal digits at kIntervals + i * kIntervalSize.
int CreditsOf(const AccessRecord& r, int index) {
  return DecimalValue(
      FieldText(r, a::kIntervals + static_cast<size_t>(index) * a::kIntervalSize, 2));
}

// The passage's interval gives one credit, or names the debt.
IntervalCredit TakeFromInterval(AccessRecord* r, const PassageTime& t) {
  // The debt kind is '4' when no interval holds the passage and '3' when the interval that holds
  // it has no credits left. The count is read before consuming, so it never goes below zero here.
  IntervalCredit c;
  const uint8_t index = IntervalRule(r->bytes.data() + a::kIntervals, t);
  if (index == kNoInterval) {
    c.kind = IntervalCredit::Kind::kDebt;
    c.debt_kind = '4';
    return c;
  }
  c.index = index;
  if (CreditsOf(*r, index) <= 0) {
    c.kind = IntervalCredit::Kind::kDebt;
    c.debt_kind = '3';
    return c;
  }
  ConsumeIntervalCredit(r, index);
  c.kind = IntervalCredit::Kind::kConsumed;
  // The count is read again after consuming, so `credits` reports what is left; for example, 3
  // credits before gives 2.
  c.credits = CreditsOf(*r, index);
  return c;
}

// An empty field also counts as blank.
bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

IntervalCredit ReleasedIntervalEntry(AccessRecord* record, const PassageTime& t,
                                     bool credit_pending, int pending_index) {
  // A pending credit is consumed at the given index without checking the credit mode or the count
  // again.
  if (credit_pending) {
    IntervalCredit c;
    ConsumeIntervalCredit(record, pending_index);
    c.kind = IntervalCredit::Kind::kConsumed;
    c.index = pending_index;
    c.credits = CreditsOf(*record, pending_index);
    return c;
  }
  // Mode '3' returns kNothing with index -1 and leaves the record unchanged.
  if (FieldChar(*record, a::kCreditMode) == '3') return IntervalCredit{};
  return TakeFromInterval(record, t);
}

UploadedInterval UploadedIntervalEntry(AccessRecord* record, const PassageTime& t,
                                       std::string_view end_ip) {
  UploadedInterval u;
  const std::string when = PassageDateTimeText(t);
  // Only when NotEarlier reports 1 for the stored last passage against this passage's time does
  // the record take over the passage time, the unknown position "99" and the terminal address.
  if (NotEarlier(FieldText(*record, a::kLastPassageDate, kDateTimeTextSize), when) == 1) {
    SetField(record, a::kLastPassageDate, when);
    SetField(record, a::kPosition, "99");
    SetField(record, a::kLastTerminal, end_ip);
    u.newer = true;
  }
  const char mode = FieldChar(*record, a::kCreditMode);
  // Modes '0' and '3' leave the credit as kNothing.
  if (mode == '1' || mode == '2') u.credit = TakeFromInterval(record, t);
  const std::string_view last = FieldText(*record, a::kLastIntervalPassage, kDateTimeTextSize);
  // A blank last-interval field always takes this passage's time.
  if (Blank(last) || NotEarlier(last, when) == 1) {
    SetField(record, a::kLastIntervalPassage, when);
  }
  return u;
}

}  // namespace vonel
