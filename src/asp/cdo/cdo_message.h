#pragma once
// CDO.Message: the mail a page builds and sends through an SMTP server. The members pages
// use: From, Sender, To, Cc, Bcc, ReplyTo, Subject, TextBody, HTMLBody, the body parts'
// Charset and ContentTransferEncoding, Configuration (with its Fields) and Send. The message
// goes out as UTF-8 (or the body part's single-byte charset when every character fits),
// quoted-printable, multipart/alternative when it has both a text and an HTML body.
#include <string>

#include "asp/cdo/cdo_configuration.h"
#include "core/member_table.h"

namespace vareru::asp {

// BodyPart, TextBodyPart and HTMLBodyPart: one part here, whose settings count for both
// bodies.
class CdoBodyPart : public AutoClass<CdoBodyPart> {
 public:
  static const MemberTable& members();
  std::string Charset() const { return charset_; }
  void setCharset(const std::string& c) { charset_ = c; }
  std::string ContentTransferEncoding() const { return encoding_; }
  void setContentTransferEncoding(const std::string& e) { encoding_ = e; }

 private:
  std::string charset_ = "utf-8";
  std::string encoding_ = "quoted-printable";
};

class CdoMessage : public AutoClass<CdoMessage> {
 public:
  static const MemberTable& members();
  CdoMessage() : configuration_(makeRef<CdoConfiguration>()), body_(makeRef<CdoBodyPart>()) {}

  std::string From() const { return from_; }
  void setFrom(const std::string& v) { from_ = v; }
  std::string Sender() const { return sender_; }
  void setSender(const std::string& v) { sender_ = v; }
  std::string To() const { return to_; }
  void setTo(const std::string& v) { to_ = v; }
  std::string Cc() const { return cc_; }
  void setCc(const std::string& v) { cc_ = v; }
  std::string Bcc() const { return bcc_; }
  void setBcc(const std::string& v) { bcc_ = v; }
  std::string ReplyTo() const { return replyTo_; }
  void setReplyTo(const std::string& v) { replyTo_ = v; }
  std::string Subject() const { return subject_; }
  void setSubject(const std::string& v) { subject_ = v; }
  std::string TextBody() const { return text_; }
  void setTextBody(const std::string& v) { text_ = v; }
  std::string HTMLBody() const { return html_; }
  void setHTMLBody(const std::string& v) { html_ = v; }
  Ref<CdoConfiguration> Configuration() const { return configuration_; }
  void setConfiguration(const Ref<CdoConfiguration>& c);
  Ref<CdoBodyPart> BodyPart() const { return body_; }
  void Send();

 private:
  std::string from_, sender_, to_, cc_, bcc_, replyTo_, subject_, text_, html_;
  Ref<CdoConfiguration> configuration_;
  Ref<CdoBodyPart> body_;
};

}  // namespace vareru::asp
