// DDE links of engine-built windows and controls: an object names a service,
// a topic, an item and a link mode; its link object (a DDECONTROLCLIENT) keeps
// the conversation, advise loops follow the item, and the engine requests,
// pokes and sends commands through it.
#pragma once

#include <string>

#include "dde_classes.h"
#include "win/types.h"

namespace quorvue {

// Link modes, from the DDELINK text.
constexpr int kLinkInvalid = -1;
constexpr int kLinkOff = 0;
constexpr int kLinkHot = 1;
constexpr int kLinkWarm = 2;
constexpr int kLinkCold = 3;
constexpr int kLinkAuto = 4;

// "HOT", "WARM", "COLD", "AUTO", "OFF" (exact); no text is 0, any other -1.
int PM_DDELINKMODE(const std::string& text);

// The object's link object, made on first use.
DDECONTROLCLIENT* PM_GETDDELINK(win::HWND hwnd);
// The link object when the object has one.
DDECONTROLCLIENT* existing_dde_link(win::HWND hwnd);

// The link properties DDESERVICE, DDETOPIC, DDEITEM, DDELINK, DDEDATA,
// DDECOMMAND and DDEERROR (mode PR_GET or PR_SET); a set answers the value
// as it was before.
std::string PM_DDEPROPERTY(win::HWND hwnd, const std::string& property, const std::string& value,
                           win::WORD mode);

// The link methods DDECOMMAND, DDEPOKE (with the text) and DDEREQUEST.
std::string PM_DDEMETHOD(win::HWND hwnd, const std::string& method, const std::string& text);

// Set-up at creation from the definition's link texts, in the order service,
// topic, item, link.
void PM_SETUPDDELINK(win::HWND hwnd, const std::string& service, const std::string& topic,
                     const std::string& item, const std::string& link);

// Ends the object's link: its conversation and its link object (the link
// texts go with the object's other properties).
void PM_DELETEDDELINK(win::HWND hwnd);

}  // namespace quorvue
