// The browser test: Debian's Chromium, driven by puppeteer-core, uses a small ASP application
// served by `vareru serve` on loopback. It posts a form with non-ASCII text, keeps a session
// counter, sets a cookie, follows a redirect, pages through a list read from SQLite, inserts a
// row through a parameterised ADODB.Command, and shows input holding <script> encoded.
//
//   node browser_test.mjs path/to/vareru
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const vareru = process.argv[2];
const chromium = process.env.VARERU_CHROMIUM || '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vareru-browser-'));
const site = path.join(work, 'site');
fs.mkdirSync(site);

const pages = {
  'db.inc': `<%
Dim conn
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "Provider=SQLite;Data Source=" & Server.MapPath("app.db")
%>`,
  'setup.asp': `<!--#include file="db.inc"-->
<%
conn.Execute "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"
Dim i
For i = 1 To 25
  conn.Execute "INSERT INTO items (name) VALUES ('Item " & Right("0" & i, 2) & "')"
Next
Response.Write "ready"
%>`,
  'form.asp': `<%@ Language="VBScript" CodePage=65001 %>
<html><body>
<% If Request.ServerVariables("REQUEST_METHOD") = "POST" Then %>
<p id="greeting">Hello, <%= Server.HTMLEncode(Request.Form("name")) %></p>
<% End If %>
<form method="post" action="form.asp"><input id="name" name="name"><button id="send">Send</button></form>
</body></html>`,
  'counter.asp': `<% Session("count") = Session("count") + 1 %><p id="count"><%= Session("count") %></p>`,
  'cookie.asp': `<p id="seen"><%= Server.HTMLEncode(Request.Cookies("pref")) %></p><% Response.Cookies("pref") = "blue" %>`,
  'redirect.asp': `<% Response.Redirect "target.asp?from=redirect" %>`,
  'target.asp': `<p id="arrived">arrived from <%= Server.HTMLEncode(Request.QueryString("from")) %></p>`,
  'list.asp': `<!--#include file="db.inc"-->
<html><body><ul id="items">
<%
Dim rs, pageNo, i
pageNo = CInt("0" & Request.QueryString("page"))
If pageNo < 1 Then pageNo = 1
Set rs = Server.CreateObject("ADODB.Recordset")
rs.PageSize = 10
rs.Open "SELECT id, name FROM items ORDER BY id", conn, 3, 1
If Not rs.EOF Then rs.AbsolutePage = pageNo
For i = 1 To rs.PageSize
  If rs.EOF Then Exit For
  Response.Write "<li>" & Server.HTMLEncode(rs("name")) & "</li>"
  rs.MoveNext
Next
%>
</ul>
<p id="total"><%= rs.RecordCount %> rows, page <%= pageNo %> of <%= rs.PageCount %></p>
<% If pageNo < rs.PageCount Then %><a id="next" href="list.asp?page=<%= pageNo + 1 %>">Next</a><% End If %>
</body></html>`,
  'add.asp': `<!--#include file="db.inc"-->
<%
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
  Dim cmd
  Set cmd = Server.CreateObject("ADODB.Command")
  Set cmd.ActiveConnection = conn
  cmd.CommandText = "INSERT INTO items (name) VALUES (?)"
  cmd.Parameters.Append cmd.CreateParameter("name", 202, 1, 200, Request.Form("name"))
  cmd.Execute
  Response.Redirect "list.asp?page=3"
End If
%>
<form method="post" action="add.asp"><input id="name" name="name"><button id="add">Add</button></form>`,
  'echo.asp': `<html><body><p id="echo">You searched for <%= Server.HTMLEncode(Request.QueryString("q")) %></p></body></html>`,
};
for (const [name, text] of Object.entries(pages)) fs.writeFileSync(path.join(site, name), text);
fs.writeFileSync(path.join(site, 'app.db'), '');  // an empty file is an empty SQLite database

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAIL'} - ${name}${ok ? '' : ': ' + detail}`);
}

const server = spawn(vareru, ['serve', site, '--port', '0', '--threads', '2'], { stdio: ['ignore', 'pipe', 'pipe'] });
let serverLog = '';
server.stderr.on('data', (d) => { serverLog += d; });
const base = await new Promise((resolve, reject) => {
  let out = '';
  const timer = setTimeout(() => reject(new Error('vareru serve did not start: ' + serverLog)), 20000);
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/on (http:\/\/\S+)/);
    if (m) {
      clearTimeout(timer);
      resolve(m[1]);
    }
  });
  server.on('exit', (code) => reject(new Error(`vareru serve exited (${code}): ${serverLog}`)));
});

const profile = path.join(work, 'profile');
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const text = async (sel) => (await page.$eval(sel, (e) => e.textContent)).trim();

  await page.goto(base + 'setup.asp');
  check('setup page creates the table', (await page.content()).includes('ready'), await page.content());

  await page.goto(base + 'form.asp');
  const name = 'Zoë Ångström – 東京';
  await page.type('#name', name);
  await Promise.all([page.waitForNavigation(), page.click('#send')]);
  check('form post keeps non-ASCII text', (await text('#greeting')) === `Hello, ${name}`, await text('#greeting'));

  const counts = [];
  for (let i = 0; i < 3; i++) {
    await page.goto(base + 'counter.asp');
    counts.push(await text('#count'));
  }
  check('session counter counts across requests', counts.join(',') === '1,2,3', counts.join(','));
  const sessionCookie = (await page.cookies()).find((c) => c.name === 'ASPSESSIONID');
  check('session cookie is HttpOnly and SameSite=Lax', sessionCookie && sessionCookie.httpOnly && sessionCookie.sameSite === 'Lax',
        JSON.stringify(sessionCookie));

  await page.goto(base + 'cookie.asp');
  const first = await text('#seen');
  await page.goto(base + 'cookie.asp');
  check('a cookie set by a page comes back', first === '' && (await text('#seen')) === 'blue', `${first} / ${await text('#seen')}`);

  await page.goto(base + 'redirect.asp');
  check('a redirect is followed', page.url().endsWith('target.asp?from=redirect') && (await text('#arrived')) === 'arrived from redirect',
        page.url());

  await page.goto(base + 'list.asp');
  let items = await page.$$eval('#items li', (l) => l.map((e) => e.textContent));
  check('list page 1 shows ten rows', items.length === 10 && items[0] === 'Item 01', items.join(','));
  await Promise.all([page.waitForNavigation(), page.click('#next')]);
  items = await page.$$eval('#items li', (l) => l.map((e) => e.textContent));
  check('list page 2 shows the next ten', items.length === 10 && items[0] === 'Item 11' && items[9] === 'Item 20', items.join(','));
  await Promise.all([page.waitForNavigation(), page.click('#next')]);
  items = await page.$$eval('#items li', (l) => l.map((e) => e.textContent));
  check('list page 3 shows the rest', items.length === 5 && (await page.$('#next')) === null, items.join(','));

  await page.goto(base + 'add.asp');
  const hostile = "O'Brien\"); DROP TABLE items; --";
  await page.type('#name', hostile);
  await Promise.all([page.waitForNavigation(), page.click('#add')]);
  items = await page.$$eval('#items li', (l) => l.map((e) => e.textContent));
  check('insert through a parameterised command', items[items.length - 1] === hostile && (await text('#total')).startsWith('26 rows'),
        `${items.join(',')} / ${await text('#total')}`);

  const attack = '<script>window.__xss = 1</script>';
  await page.goto(base + 'echo.asp?q=' + encodeURIComponent(attack));
  const injected = await page.evaluate(() => window.__xss);
  check('input holding <script> is shown, not run', injected === undefined && (await text('#echo')).endsWith(attack),
        await text('#echo'));
} catch (e) {
  check('browser session', false, e.stack || String(e));
} finally {
  await browser.close();
  server.kill('SIGTERM');
  await new Promise((r) => server.on('exit', r));
  fs.rmSync(work, { recursive: true, force: true });
}
check('server stops cleanly on SIGTERM', serverLog.includes('stopping'), serverLog);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
