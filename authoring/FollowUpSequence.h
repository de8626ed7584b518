#pragma once
// The timed message sequence of one auto-responder: the TBLRESPONDER rows
// numbered 0 and up (negative numbers are special mailings and are never
// part of it). Numbers are never reused by renumbering: a deleted message
// leaves a gap.
#include <QString>

namespace mox {

class Dataset;
class TdmFIB;

// Prepares (does not open) a read-only dataset on the sequence of the
// auto-responder, ordered by number: ID, IDRESPONSE, FOLLOWUP, FOLLOWWHEN,
// TITLE.
void prepareSequence(Dataset& dataset, int responderId);

// The number a message added at the end gets: the highest number of the
// sequence plus one, 1 for an empty sequence.
int nextFollowUpNumber(TdmFIB& dm, int responderId);

// Deletes the message (row `messageId`, number `followUp`) and its
// attachment rows in one commit of the shared write transaction; the
// attached files stay on disk. Throws the database's error after rolling
// back.
void deleteFollowUp(TdmFIB& dm, int responderId, int messageId, int followUp);

} // namespace mox
