/*
 * Fills a caller's Dataset with the select statement and parameters for one of the special
 * mailings window's two lists. Neither function opens the dataset, so the caller opens or reopens
 * it afterwards.
 */
#include "SpecialMailings.h"

#include "Dataset.h"

#include <QString>

namespace mox {

// Only rows with a negative FOLLOWUP are returned, so the responder's numbered sequence messages
// never appear here.
void prepareSpecialMailings(Dataset& dataset, int responderId)
{
    // Descending order of negative numbers puts the first mailing first.
    dataset.setSelectSql(QStringLiteral(
        "SELECT a.ID, a.IDRESPONSE, a.FOLLOWUP, a.TITLE, a.SUBJECT, b.TITLE AS TITLE1 "
        "FROM TBLRESPONDER a, TBLAUTORESPONSE b WHERE b.ID = a.IDRESPONSE AND a.IDRESPONSE = :IDRESPONSE "
        "AND a.FOLLOWUP < 0 ORDER BY a.FOLLOWUP DESC"));
    dataset.setParam(QStringLiteral("IDRESPONSE"), responderId);
}

void prepareMailingHistory(Dataset& dataset, int responderId, int followUpNo)
{
    // A mailing never sent yet gives an empty result rather than an error.
    dataset.setSelectSql(QStringLiteral("SELECT EMAIL, DATESENT, SENDRESULT FROM TBLEMAILHISTORY "
                                        "WHERE RESPONSEID = :RESPONSEID AND FOLLOWUP = :FOLLOWUP ORDER BY DATESENT"));
    dataset.setParam(QStringLiteral("RESPONSEID"), responderId);
    dataset.setParam(QStringLiteral("FOLLOWUP"), followUpNo);
}

} // namespace mox
