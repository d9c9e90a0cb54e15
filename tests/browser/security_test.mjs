// Logins of a generated application: a SQLite database with a user table (plain passwords, as
// an older application left them), a table whose records belong to users and a table only one
// level may see; generated with SecType "Table", served, and driven over HTTP and in Chromium:
// login and wrong passwords, the fresh session after login, the upgrade of plain passwords to
// hashes, lock-out, user levels reached by URL, record owners, register, change password,
// forgot password with its mail caught by a local SMTP sink, logout, and hostile input.
//
//   node security_test.mjs path/to/vareru path/to/share/vareru path/to/data
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { chromium, work, packageZip, counts, check, tool, serve, Client, tokenOf } from './harness.mjs';

// ---- A mail sink: speaks just enough SMTP to take messages --------------------------------

const mails = [];
const sink = net.createServer((socket) => {
  let buffer = '';
  let inData = false;
  let message = { rcpt: [], data: '' };
  socket.write('220 sink ready\r\n');
  socket.on('data', (chunk) => {
    buffer += chunk.toString('utf8');
    for (;;) {
      if (inData) {
        const end = buffer.indexOf('\r\n.\r\n');
        if (end < 0) return;
        message.data = buffer.slice(0, end);
        buffer = buffer.slice(end + 5);
        inData = false;
        mails.push(message);
        message = { rcpt: [], data: '' };
        socket.write('250 queued\r\n');
        continue;
      }
      const nl = buffer.indexOf('\r\n');
      if (nl < 0) return;
      const line = buffer.slice(0, nl);
      buffer = buffer.slice(nl + 2);
      const verb = line.slice(0, 4).toUpperCase();
      if (verb === 'EHLO' || verb === 'HELO') socket.write('250 sink\r\n');
      else if (verb === 'MAIL') socket.write('250 ok\r\n');
      else if (verb === 'RCPT') { message.rcpt.push(line); socket.write('250 ok\r\n'); }
      else if (verb === 'DATA') { inData = true; socket.write('354 go on\r\n'); }
      else if (verb === 'QUIT') { socket.end('221 bye\r\n'); return; }
      else socket.write('250 ok\r\n');
    }
  });
  socket.on('error', () => {});
});
await new Promise((r) => sink.listen(0, '127.0.0.1', r));
const smtpPort = sink.address().port;

// ---- The application ------------------------------------------------------------------------

const dir = path.join(work, 'secure');
fs.mkdirSync(dir);
const db = path.join(dir, 'secure.db');
const sql = (q) => spawnSync('sqlite3', [db, q], { encoding: 'utf8' }).stdout.trim();
spawnSync('sqlite3', [db, `
  CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(50) NOT NULL UNIQUE, pass VARCHAR(200) NOT NULL,
                      email VARCHAR(100), level INTEGER);
  INSERT INTO users (login, pass, email, level) VALUES ('ann', 'ann-secret', 'ann@example.com', 1),
                                                       ('bob', 'bob-secret', 'bob@example.com', 2);
  CREATE TABLE note (id INTEGER PRIMARY KEY, title VARCHAR(80) NOT NULL, owner VARCHAR(50));
  INSERT INTO note (title, owner) VALUES ('Ann first', 'ann'), ('Ann second', 'ann'), ('Bob only', 'bob');
  CREATE TABLE secret (id INTEGER PRIMARY KEY, body VARCHAR(80));
  INSERT INTO secret (body) VALUES ('for level 2');`]);
const settings = path.join(dir, 'secure.vbs');
fs.writeFileSync(settings, [
  'Set p = CreateObject("vareru.DIZ")', 'p.Load WScript.Arguments(0)',
  'p.SecType = "Table" : p.SecTbl = "users" : p.SecLoginIDFld = "login" : p.SecPasswdFld = "pass"',
  'p.SecEmailFld = "email" : p.SecLoginID = "admin" : p.SecPasswd = "admin-secret"',
  'p.SecRegisterPage = True : p.SecChangePwdPage = True : p.SecForgetPwdPage = True',
  `p.SecSenderEmail = "app@example.com" : p.SmtpServer = "127.0.0.1" : p.SmtpServerPort = ${smtpPort}`,
  'p.db.SecUserLevelFld = "level"',
  'p.db.Tables("note").TblUserIDFld = "owner" : p.db.Tables("note").TblSecurity = "*=LVSAE"',
  'p.db.Tables("secret").TblSecurity = "2=LVS"',
  'p.Save WScript.Arguments(0)', ''].join('\r\n'));
const project = path.join(dir, 'secure.vpj');
let r = tool(['new', db, '-o', project, '--name', 'Secure', '--dest', path.join(dir, 'site'), '--template', packageZip]);
if (r.ok) r = tool(['run', settings, project]);
if (r.ok) r = tool(['generate', project, '--overwrite', 'all', '--template-changed', 'update']);
if (!check('an application with logins is generated', r.ok, r.out)) process.exit(1);

const site = await serve(path.join(dir, 'site'));
const base = site.base;

// Logs in through the form; returns the client and the login's answer.
async function login(user, password, ret = '') {
  const c = new Client(base);
  const form = await c.request(`login.asp${ret ? '?return=' + encodeURIComponent(ret) : ''}`);
  const before = c.cookies.get('ASPSESSIONID');
  const res = await c.request('login.asp', { method: 'POST', form: { zv_token: tokenOf(form.text), login: user, password, return: ret } });
  return { c, res, before };
}
const followed = async (c, res) => (res.status === 302 ? c.request(res.headers.get('location')) : res);

try {
  // Visitors are sent to the login page, and come back after it.
  {
    const c = new Client(base);
    const list = await c.request('note_list.asp');
    check('a visitor asking for a list is sent to the login page',
          list.status === 302 && /^login\.asp\?return=note/.test(list.headers.get('location')), `${list.status} ${list.headers.get('location')}`);
    const home = await c.request('default.asp');
    check('a visitor who may see no table is sent from the start page to the login page',
          home.status === 302 && home.headers.get('location') === 'login.asp', `${home.status} ${home.headers.get('location')}`);
  }

  // Wrong passwords and unknown users get the same answer.
  for (const [user, pw] of [['ann', 'wrong'], ['nobody', 'ann-secret'], ['ann', '']]) {
    const { res } = await login(user, pw);
    check(`login of ${user || '(empty)'} with a wrong password is refused`, res.status === 200 && res.text.includes('The user name or the password is wrong.'),
          `${res.status} ${res.text.slice(0, 300)}`);
  }

  // A good login: a new session, the plain password replaced by its hash, back to the page asked for.
  const ann = await login('ann', 'ann-secret', 'note_list.asp');
  check('ann logs in and goes back to the page she asked for', ann.res.status === 302 && ann.res.headers.get('location') === 'note_list.asp',
        `${ann.res.status} ${ann.res.headers.get('location')} ${ann.res.text.slice(0, 300)}`);
  const annList = await followed(ann.c, ann.res);
  check('the login continues in a new session (the id from before the login is worthless)',
        ann.c.cookies.get('ASPSESSIONID') && ann.c.cookies.get('ASPSESSIONID') !== ann.before, `${ann.before} -> ${ann.c.cookies.get('ASPSESSIONID')}`);
  check('the session from before the login is not logged in', await (async () => {
    const old = new Client(base);
    old.cookies.set('ASPSESSIONID', ann.before);
    return (await old.request('note_list.asp')).status === 302;
  })(), 'the old session id opened the list');
  check('ann\'s plain password is stored as a hash after her login', /^pbkdf2-sha256\$\d+\$[0-9a-f]{32}\$[0-9a-f]{64}$/.test(sql("SELECT pass FROM users WHERE login='ann'")),
        sql("SELECT pass FROM users WHERE login='ann'"));
  check('bob\'s password, not yet used, is left as it was', sql("SELECT pass FROM users WHERE login='bob'") === 'bob-secret', '');
  check('the hashed password still logs ann in', (await login('ann', 'ann-secret')).res.status === 302, '');

  // Record owners.
  check('ann\'s list shows her records and not bob\'s', annList.status === 200 && annList.text.includes('Ann first') && !annList.text.includes('Bob only'),
        annList.text.slice(0, 500));
  const bobId = sql("SELECT id FROM note WHERE owner='bob'");
  for (const page of ['note_view.asp', 'note_edit.asp']) {
    const res = await ann.c.request(`${page}?k_id=${bobId}`);
    check(`ann cannot open bob's record by URL (${page})`, res.status === 404 && !res.text.includes('Bob only'), `${res.status}`);
  }
  {
    const form = await ann.c.request('note_edit.asp?k_id=1');
    const stolen = await ann.c.request(`note_edit.asp?k_id=${bobId}`, { method: 'POST', form: { zv_token: tokenOf(form.text), x_title: 'Taken' } });
    check('ann cannot change bob\'s record by posting to its edit page', stolen.status === 404 && sql(`SELECT title FROM note WHERE id=${bobId}`) === 'Bob only', `${stolen.status}`);
    const add = await ann.c.request('note_add.asp');
    const added = await ann.c.request('note_add.asp', { method: 'POST', form: { zv_token: tokenOf(add.text), x_title: 'Ann gift', x_owner: 'bob' } });
    check('a record ann adds is hers, whatever owner the form sends', added.status === 302 && sql("SELECT owner FROM note WHERE title='Ann gift'") === 'ann',
          `${added.status} ${sql("SELECT owner FROM note WHERE title='Ann gift'")}`);
  }

  // User levels: pages outside the user's grants answer 403, whatever the URL.
  for (const page of ['note_delete.asp?k_id=1', 'secret_list.asp', 'secret_view.asp?k_id=1', 'secret_edit.asp?k_id=1', 'secret_add.asp']) {
    const res = await ann.c.request(page);
    check(`level 1 cannot reach ${page}`, res.status === 403 && res.text.includes('You have no permission for this page.') && !res.text.includes('for level 2'), `${res.status}`);
  }
  {
    const res = await ann.c.request('note_delete.asp', { method: 'POST', form: { zv_token: tokenOf(annList.text), key: '1', confirm: '1' } });
    check('level 1 cannot delete by posting either', res.status === 403 && sql('SELECT COUNT(*) FROM note WHERE id=1') === '1', `${res.status}`);
    check('the menu and the links show only what level 1 may do',
          !annList.text.includes('secret_list.asp') && !annList.text.includes('note_delete.asp') && annList.text.includes('note_edit.asp'), '');
  }
  const bob = await login('bob', 'bob-secret');
  const secrets = await followed(bob.c, bob.res);
  const bobSecret = await bob.c.request('secret_list.asp');
  check('level 2 lists the table its level is granted', bobSecret.status === 200 && bobSecret.text.includes('for level 2'), `${bobSecret.status} ${secrets.status}`);
  check('level 2 may not edit it (only list, view and search are granted)', (await bob.c.request('secret_edit.asp?k_id=1')).status === 403, '');
  const admin = await login('admin', 'admin-secret');
  const adminList = await admin.c.request('note_list.asp');
  check('the administrator sees every record and may delete', adminList.text.includes('Bob only') && adminList.text.includes('Ann first')
        && adminList.text.includes('note_delete.asp') && (await admin.c.request('secret_edit.asp?k_id=1')).status === 200, adminList.text.slice(0, 300));

  // The user table: administrators only, and never a password on a page.
  {
    check('a user cannot reach the user table by default', (await ann.c.request('users_list.asp')).status === 403, '');
    const users = await admin.c.request('users_list.asp');
    const view = await admin.c.request('users_view.asp?k_id=1');
    const csv = await admin.c.request('users_list.asp?export=csv');
    check('the administrator lists the users without their passwords',
          users.status === 200 && users.text.includes('ann@example.com') && ![users, view, csv].some((r) => /pbkdf2|bob-secret/.test(r.text)),
          `${users.status} ${view.status} ${csv.status}`);
    const add = await admin.c.request('users_add.asp');
    check('the user form asks for the password in a password box', /<input type="password"[^>]*name="x_pass"/.test(add.text), add.text.slice(0, 300));
    const added = await admin.c.request('users_add.asp', { method: 'POST', form: { zv_token: tokenOf(add.text), x_login: 'dave', x_pass: 'dave-secret', x_email: 'dave@example.com', x_level: '1' } });
    check('a user added by the administrator gets a hashed password that logs in', added.status === 302
          && /^pbkdf2-sha256\$/.test(sql("SELECT pass FROM users WHERE login='dave'")) && (await login('dave', 'dave-secret')).res.status === 302,
          `${added.status} ${sql("SELECT pass FROM users WHERE login='dave'")}`);
    const id = sql("SELECT id FROM users WHERE login='dave'");
    const hash = sql(`SELECT pass FROM users WHERE id=${id}`);
    const edit = await admin.c.request(`users_edit.asp?k_id=${id}`);
    const kept = await admin.c.request(`users_edit.asp?k_id=${id}`, { method: 'POST', form: { zv_token: tokenOf(edit.text), x_login: 'dave', x_pass: '', x_email: 'dave@example.org', x_level: '1' } });
    check('editing a user with an empty password box keeps the password', kept.status === 302 && sql(`SELECT pass FROM users WHERE id=${id}`) === hash
          && !edit.text.includes(hash), `${kept.status}`);
  }

  // Lock-out after five failures of one account.
  for (let i = 0; i < 5; i++) await login('bob', `wrong-${i}`);
  const locked = await login('bob', 'bob-secret');
  check('after five failed logins the account waits, even with the right password',
        locked.res.status === 200 && locked.res.text.includes('Too many failed logins'), `${locked.res.status} ${locked.res.text.slice(0, 300)}`);
  check('another account is not locked by them', (await login('admin', 'admin-secret')).res.status === 302, '');

  // Hostile input: return addresses to other sites, markup and SQL in the login form.
  for (const ret of ['https://evil.example/x.asp', '//evil.example/x.asp', 'javascript:alert(1)', 'note_list.asp\r\nSet-Cookie: x=1']) {
    const { res } = await login('admin', 'admin-secret', ret);
    check(`a login does not send the browser to ${JSON.stringify(ret)}`, res.status === 302 && res.headers.get('location') === 'default.asp', `${res.headers.get('location')}`);
  }
  for (const payload of [`' OR '1'='1`, `admin'--`, '<script>alert(1)</script>', '"><img src=x onerror=alert(1)>']) {
    const { res } = await login(payload, payload);
    check(`login with ${JSON.stringify(payload)} is refused, encoded`, res.status === 200 && res.text.includes('The user name or the password is wrong.')
          && !res.text.includes('<script>alert') && !res.text.includes('<img src=x'), `${res.status}`);
  }
  {
    // The same payloads in the register and forgot-password forms and the reset link.
    const c = new Client(base);
    const bad = [];
    for (const payload of [`' OR '1'='1`, `x'); DROP TABLE users;--`, '<script>alert(1)</script>', '"><img src=x onerror=alert(1)>']) {
      const reg = await c.request('register.asp');
      const answers = [
        await c.request('register.asp', { method: 'POST', form: { zv_token: tokenOf(reg.text), login: payload, email: payload, password: payload, confirm: payload } }),
        await c.request(`forgotpwd.asp?t=${encodeURIComponent(payload)}`),
        await c.request('forgotpwd.asp', { method: 'POST', form: { zv_token: tokenOf(reg.text), email: payload } }),
      ];
      for (const res of answers) {
        if (res.status >= 500 || res.text.includes('<script>alert') || res.text.includes('<img src=x')) bad.push(`${payload}: ${res.status}`);
      }
    }
    check('register and forgot password take hostile input safely', bad.length === 0 && sql('SELECT COUNT(*) FROM users') >= '2'
          && sql("SELECT COUNT(*) FROM sqlite_master WHERE name='users'") === '1', bad.join('; '));
  }
  check('the server logged no script error', !/vareru-app|script error/i.test(site.log), site.log);

  // In Chromium: register, log in, change the password, log out, forget it and set a new one.
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: path.join(work, 'profile-secure'),
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    const submit = async () => Promise.all([page.waitForNavigation(), page.click('main form button[type=submit]')]);
    const fill = async (values) => {
      for (const [name, value] of Object.entries(values)) {
        await page.$eval(`input[name="${name}"]`, (e) => { e.value = ''; });
        await page.type(`input[name="${name}"]`, value);
      }
    };
    await page.goto(`${base}login.asp`);
    await Promise.all([page.waitForNavigation(), page.click('a[href="register.asp"]')]);
    await fill({ login: 'carol', email: 'carol@example.com', password: 'short', confirm: 'short' });
    await submit();
    check('register: a short password is refused', (await page.content()).includes('The password needs at least 8 characters.'), '');
    await fill({ login: 'ann', email: 'carol@example.com', password: 'carol-secret', confirm: 'carol-secret' });
    await submit();
    check('register: a taken login is refused', (await page.content()).includes('This user name is taken.'), '');
    await fill({ login: 'carol', email: 'carol@example.com', password: 'carol-secret', confirm: 'carol-secret' });
    await submit();
    check('register: a new user is stored with a hashed password and level 1',
          page.url().endsWith('login.asp') && (await page.content()).includes('You are registered')
          && /^pbkdf2-sha256\$/.test(sql("SELECT pass FROM users WHERE login='carol'")) && sql("SELECT level FROM users WHERE login='carol'") === '1',
          `${page.url()} ${sql("SELECT pass, level FROM users WHERE login='carol'")}`);
    await fill({ login: 'carol', password: 'carol-secret' });
    await submit();
    check('the new user logs in', (await page.content()).includes('Logged in as carol'), page.url());
    await Promise.all([page.waitForNavigation(), page.click('.userbox a[href="changepwd.asp"]')]);
    await fill({ current: 'not-it', password: 'carol-second', confirm: 'carol-second' });
    await submit();
    check('change password: a wrong current password is refused', (await page.content()).includes('The current password is wrong.'), '');
    await fill({ current: 'carol-secret', password: 'carol-second', confirm: 'carol-second' });
    await submit();
    check('change password: the new password is stored', (await page.content()).includes('The password is changed.'), page.url());
    await Promise.all([page.waitForNavigation(), page.click('.userbox button[type=submit]')]);
    const loggedOut = (await page.content()).includes('You are logged out.');
    await page.goto(`${base}note_list.asp`);
    check('logout ends the session', loggedOut && page.url().includes('login.asp'), page.url());
    await page.goto(`${base}login.asp`);
    await fill({ login: 'carol', password: 'carol-second' });
    await submit();
    check('the changed password logs in', (await page.content()).includes('Logged in as carol'), page.url());
    await Promise.all([page.waitForNavigation(), page.click('.userbox button[type=submit]')]);

    // Forgot password: the link comes by mail; it works once.
    await Promise.all([page.waitForNavigation(), page.click('a[href="forgotpwd.asp"]')]);
    await fill({ email: 'carol@example.com' });
    await submit();
    const mail = mails.find((m) => m.rcpt.some((x) => x.includes('carol@example.com')));
    const link = mail && (mail.data.replace(/=\r\n/g, '').replace(/=3D/g, '=').match(/https?:\/\/\S*forgotpwd\.asp\?t=[0-9a-f]+/) || [])[0];
    check('forgot password: a mail with a link reaches the account\'s address', (await page.content()).includes('a message with a link is on its way') && link,
          mail ? mail.data.slice(0, 800) : `no mail (${mails.length}) ${(await page.content()).slice(0, 300)}`);
    if (link) {
      await page.goto(link);
      await fill({ password: 'carol-third', confirm: 'carol-third' });
      await submit();
      await fill({ login: 'carol', password: 'carol-third' });
      await submit();
      check('forgot password: the link sets a new password that logs in', (await page.content()).includes('Logged in as carol'), page.url());
      await page.goto(link);
      check('forgot password: the link works only once', (await page.content()).includes('This link is not valid any more.'), '');
    }
  } finally {
    await browser.close();
  }
  const unknown = await (async () => {
    const c = new Client(base);
    const f = await c.request('forgotpwd.asp');
    const before = mails.length;
    const res = await c.request('forgotpwd.asp', { method: 'POST', form: { zv_token: tokenOf(f.text), email: 'nobody@example.com' } });
    return res.status === 302 && mails.length === before;
  })();
  check('forgot password: an unknown address gets the same answer and no mail', unknown, '');
} catch (e) {
  check('the suite ran to its end', false, e.stack);
} finally {
  await site.stop();
  sink.close();
}
console.log(`${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed ? 1 : 0);
