// HLVCAPI, the engine request API: asynchronous requests on a session.
// Handles and status words are 16 bits; texts are bytes (not always ended by
// a zero: lengths are given).
#pragma once

#include "win/types.h"

using HSESSION = win::WORD;
using HRQST = win::WORD;
using RQSTSTATUS = win::WORD;

extern "C" {

// Errors: 0 = done; otherwise an error code, also kept for HCAPIGETLASTERROR.
win::WORD HCAPICREATEREQUEST(HSESSION session, const char* text, win::DWORD length, win::WORD mode,
                             win::DWORD reserved, HRQST* request);
win::WORD HCAPISETREQUESTARG(HRQST request, win::WORD n, const void* bytes, win::DWORD count);
win::WORD HCAPISTARTREQUEST(HRQST request);
// The command of the next HCAPISUBMITCOMMAND, with placeholders #1 ... #n.
win::WORD HCAPISETCOMMAND(const char* text, win::DWORD length);
win::WORD HCAPISETARGUMENT(win::WORD n, const void* value, win::DWORD length);
win::WORD HCAPISUBMITCOMMAND(HSESSION session, win::DWORD reserved, HRQST* request);
win::WORD HCAPIPOLLREQUEST(HRQST request, RQSTSTATUS* status);
win::WORD HCAPIWAITREQUEST(HRQST request, RQSTSTATUS* status);
win::WORD HCAPIGETRESULTCOUNT(HRQST request);
// -1 when there is no such value.
win::LONG HCAPIGETRESULTLENGTH(HRQST request, win::WORD n);
// Copies at most size - 1 bytes of value n and a zero byte.
win::WORD HCAPIGETRESULT(HRQST request, win::WORD n, char* buffer, win::DWORD size);
win::LONG HCAPIGETOUTPUTLENGTH(HRQST request);
win::WORD HCAPIGETOUTPUT(HRQST request, char* buffer, win::WORD size, win::WORD flags);
win::WORD HCAPIREPLY(HRQST request, const void* data, win::DWORD length);
win::WORD HCAPIRELEASEREQUEST(HRQST request);
// Fills the 20-byte block: word 0 is 0 idle, 1 busy, -2 ended; word 1 the
// number of requests alive.
win::WORD HCAPIGETENGINESTATE(HSESSION session, void* block);
win::WORD HCAPIGETLASTERROR();
win::WORD HCAPISTOPENGINE(win::WORD how);
void HCAPIEXIT();
}
