<!--##session config##--><%
' Settings of the <!--##=Replace(PROJ.ProjName, vbCrLf, " ")##--> application, written by Vareru from the project.
' Change them here after generation, or in the project before the next generation.

' Set to True while developing: error pages then show the database's message (which may hold
' SQL). Leave it False on a public server.
Const APP_DEBUG = False
Const APP_NAME = <!--##=AspString(PROJ.ProjName)##-->
Const HOME_PAGE = <!--##=AspString(PageFile(Nothing, "default"))##-->
Const STYLE_SHEET = <!--##=AspString(StyleSheetUrl())##-->

' The database: its kind decides the paging statements (1 Access, 2 SQL Server, 3 MySQL,
' 4 Oracle, 5 others such as SQLite and PostgreSQL).
Const DB_KIND = <!--##=DbmsKind()##-->
Const DB_READONLY = False
Const LIKE_OPERATOR = <!--##=AspString(IIfText(IsPostgres(), "ILIKE", "LIKE"))##-->

' The connection string the pages open. A file database is reached by the absolute path the
' project holds.
Function DbConnectionString()
<!--## If DB.DBType = "ACCESS" And DB.DBUseServerMapPath And DB.DBPath & "" <> "" Then ##-->
  DbConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & Server.MapPath(<!--##=AspString(Replace(DB.DBPath & "", "\", "/"))##-->) & ";"
<!--## Else ##-->
  DbConnectionString = <!--##=AspString(GenConnectionString())##-->
<!--## End If ##-->
End Function

' Dates: the default display format (see inc/lib/format.asp) and the date separator.
Const DEFAULT_DATE_FORMAT = <!--##=GenInt(PROJ.defaultDateFormat)##-->
Const DATE_SEPARATOR = <!--##=AspString(IIfText(PROJ.DateSeparator & "" = "", "/", PROJ.DateSeparator))##-->
Const APP_LCID = <!--##=GenInt(IIfText(CLng(zvNumber(PROJ.LCID)) = 0, 1033, PROJ.LCID))##-->

' Uploads: the folder (relative to the application) and the largest request in bytes.
Const UPLOAD_PATH = <!--##=AspString(IIfText(Trim(PROJ.UploadPath & "") = "", "uploads", Replace(Replace(Trim(PROJ.UploadPath & ""), "\", "/"), "~/", "")))##-->
Const MAX_UPLOAD_SIZE = <!--##=GenInt(IIfText(CLng(zvNumber(DB.MaxUploadSize)) <= 0, 2097152, DB.MaxUploadSize))##-->
Const UPLOAD_EXTENSIONS = "jpg,jpeg,png,gif,webp,bmp,pdf,txt,csv,zip,mp3,mp4,doc,docx,xls,xlsx,ppt,pptx,odt,ods"

' Lists count their records no further than this (then they say "more than" and page on
' without a last page), so a list over millions of rows answers as fast as over a few.
Const COUNT_LIMIT = 10000

' Long text in list cells is cut to this many characters (0: never).
Const LIST_TEXT_LENGTH = 120
%><!--##include common.asp/template_check##--><!--##/session##-->
