<!--##session lang##--><%
' The phrases the shared code shows, in the language of the generated application (from the
' template package's lang.xml and its language extensions).
Function P(id)
  Select Case id
<!--##
  Dim zlIds, zlI
  zlIds = Split("Yes No SortBy NoRecords NoMatches RecordsOf Pages Previous Next Page " & _
    "OfPages RecordsPerPage Go RemoveFile ErrorTitle ErrorText BackHome NotFoundTitle " & _
    "RecordNotFound ForbiddenTitle TokenInvalid MethodNotAllowed ReadOnlyDatabase " & _
    "BackToList FieldRequired FieldInvalid FieldTooLong FieldRange FileTypeRefused " & _
    "UploadTooLarge UploadMalformed SearchValueInvalid RecordAdded RecordUpdated " & _
    "RecordsDeleted SaveFailed DeleteFailed Download Any PleaseSelect FormHasErrors " & _
    "Operator AddRecord SaveChanges OpEqual OpNotEqual OpLess OpLessOrEqual OpGreater " & _
    "OpGreaterOrEqual OpContains OpNotContains OpStartsWith OpBetween " & _
    "RecordsOfMore OfMorePages Cancel ChangePasswordButton LoginTitle LoginName Password LoginFailed LoginLocked LoggedOut LogoutTitle LoggedInAs NoPermission RegisterTitle Email EmailInvalid ConfirmPassword PasswordsDiffer PasswordTooShort LoginTaken LoginInvalid Registered RegisterMailSubject RegisterMailBody ChangePasswordTitle CurrentPassword NewPassword PasswordWrong PasswordChanged NoPasswordToChange ForgotPasswordTitle SendResetLink ResetMailSent ResetMailSubject ResetMailBody ResetLinkInvalid MailNotConfigured MailFailed", " ")
  For zlI = 0 To UBound(zlIds)
##-->
    Case <!--##=AspString(zlIds(zlI))##--> : P = <!--##=AspString(LANG.Phrase(zlIds(zlI)))##-->
<!--##
  Next
##-->
    Case Else : P = id
  End Select
End Function
%><!--##include common.asp/template_check##--><!--##/session##-->
