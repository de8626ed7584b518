#pragma once
// The special mailings of an auto-responder (its messages numbered -1, -2,
// ... in the order they were written) and the send history of one of them,
// as the special mailings window lists them.
class QString;

namespace mox {

class Dataset;

// ID, IDRESPONSE, FOLLOWUP, TITLE, SUBJECT and the auto-responder's title as
// TITLE1, oldest mailing (-1) first.
void prepareSpecialMailings(Dataset& dataset, int responderId);

// EMAIL, DATESENT and SENDRESULT of every attempt of the mailing, oldest
// first.
void prepareMailingHistory(Dataset& dataset, int responderId, int followUpNo);

} // namespace mox
