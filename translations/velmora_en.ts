<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>velmora::AboutBox</name>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>velmora::AccessOptionsDialog</name>
    <message>
        <source>接続テスト</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>アクセスオプション</source>
        <translation>Access options</translation>
    </message>
    <message>
        <source>Velmora番組表のアドレス:</source>
        <translation>Velmora programme guide address:</translation>
    </message>
    <message>
        <source>ユーザ名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>パスワード</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>* 認証タイプは自動的に判別し、追従します。</source>
        <translation>* The type of authentication is detected and followed automatically.</translation>
    </message>
    <message>
        <source>ユーザ認証</source>
        <translation>User authentication</translation>
    </message>
</context>
<context>
    <name>velmora::AppearanceEditor</name>
    <message>
        <source>すべて (%1);;</source>
        <translation>All pictures (%1);;</translation>
    </message>
    <message>
        <source>ファイル名 &quot;%1&quot; は設定ファイルに保存できません。</source>
        <translation>The file name &quot;%1&quot; cannot be stored in the settings file.</translation>
    </message>
</context>
<context>
    <name>velmora::AutostartAction</name>
    <message>
        <source>ログイン時に起動</source>
        <translation>Start at login</translation>
    </message>
</context>
<context>
    <name>velmora::CommandListControl</name>
    <message>
        <source>Shift_JIS（CP932）にない文字は使えません。</source>
        <translation>Characters outside Shift_JIS (CP932) cannot be used.</translation>
    </message>
    <message>
        <source> はコマンドリストにないため、リモコンデータを保存できませんでした。</source>
        <translation> is no longer in the command list, so its remote data could not be saved.</translation>
    </message>
    <message>
        <source>コマンドのプログラムを起動できませんでした。</source>
        <translation>The command&apos;s program could not be started.</translation>
    </message>
</context>
<context>
    <name>velmora::CommandListDelegate</name>
    <message>
        <source>参照</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>メモ</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>コマンド</source>
        <translation>Command</translation>
    </message>
</context>
<context>
    <name>velmora::CommandListMenu</name>
    <message>
        <source>送信</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>キャプチャから学習...</source>
        <translation>Learn from a recording...</translation>
    </message>
    <message>
        <source>リモコンを取り込む...</source>
        <translation>Import a remote...</translation>
    </message>
</context>
<context>
    <name>velmora::CommandListView</name>
    <message>
        <source>コマンドリスト</source>
        <translation>Command list</translation>
    </message>
</context>
<context>
    <name>velmora::CommandTableModel</name>
    <message>
        <source>カテゴリ</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>メモ</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>キャプション</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>コマンド</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>付随コマンド</source>
        <translation>Extra command</translation>
    </message>
    <message>
        <source>付随データ</source>
        <translation>Extra data</translation>
    </message>
    <message>
        <source>リモコンデータハッシュ</source>
        <translation>Remote data hash</translation>
    </message>
</context>
<context>
    <name>velmora::Cp932Validator</name>
    <message>
        <source>Shift_JIS（CP932）にない文字は使えません。</source>
        <translation>Characters outside Shift_JIS (CP932) cannot be used.</translation>
    </message>
</context>
<context>
    <name>velmora::DemoGuide</name>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>デモの手順</source>
        <translation>Demonstration guide</translation>
    </message>
    <message>
        <source>&lt;b&gt;Velmora Remote のデモ&lt;/b&gt;: レコーダー、赤外線受信機、ビューアはシミュレータです。コマンド一覧はレコーダーから読み込み済みです。</source>
        <translation>&lt;b&gt;Velmora Remote demonstration&lt;/b&gt;: the recorder, the infrared receiver and the viewer are simulators. The command list has already been read from the recorder.</translation>
    </message>
    <message>
        <source>一覧で「選局」の行（チャンネル）を一つ選びます。</source>
        <translation>Select one &quot;Channel select&quot; row (a channel) in the list.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Ctrl&lt;/b&gt; を押したまま、バーチャルリモコンのボタン（たとえば 1）をクリックします。行が信号を学習し、マークが付きます。</source>
        <translation>Hold &lt;b&gt;Ctrl&lt;/b&gt; and click a button of the virtual remote (1, for example). The row learns the signal and gets a mark.</translation>
    </message>
    <message>
        <source>Ctrl を離し、同じボタンをもう一度クリックします。レコーダーがそのチャンネルに切り替わります（&lt;a href=&quot;state&quot;&gt;レコーダーの状態&lt;/a&gt;）。</source>
        <translation>Release Ctrl and click the same button again. The recorder switches to that channel (&lt;a href=&quot;state&quot;&gt;recorder state&lt;/a&gt;).</translation>
    </message>
    <message>
        <source>&lt;b&gt;Ctrl+F&lt;/b&gt; を押したままボタンをクリックすると、そのボタンに一致するコマンドが表示されます。</source>
        <translation>Hold &lt;b&gt;Ctrl+F&lt;/b&gt; and click a button: the commands that match the button are shown.</translation>
    </message>
    <message>
        <source>音量・消音のボタンを学習させたコマンド（「拡張制御」）は、ビューアのウィンドウを操作し、ポップアップに結果を出します。</source>
        <translation>Commands of the kind &quot;Extended control&quot; that learned the volume or mute buttons work the viewer&apos;s window and show the result in the popup.</translation>
    </message>
    <message>
        <source>テンキーでもリモコンのボタンを押せます（1〜9, 0, +, −, *, /）。</source>
        <translation>The keypad presses the remote&apos;s buttons too (1–9, 0, +, −, *, /).</translation>
    </message>
    <message>
        <source>レコーダーの状態:</source>
        <translation>Recorder state:</translation>
    </message>
    <message>
        <source>レコーダーの状態のアドレス</source>
        <translation>Address of the recorder state</translation>
    </message>
    <message>
        <source>アドレスをクリップボードにコピーします</source>
        <translation>Copies the address to the clipboard</translation>
    </message>
    <message>
        <source>ブラウザの状態</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>最後に押したボタン</source>
        <translation>Last button pressed</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ブラウザを起動できませんでした。上のアドレスをコピーしてブラウザで開いてください。</source>
        <translation>No browser could be started. Copy the address above and open it in a browser.</translation>
    </message>
    <message>
        <source>送信したボタン: %1</source>
        <translation>Button sent: %1</translation>
    </message>
</context>
<context>
    <name>velmora::HotKeyEdit</name>
    <message>
        <source>ホットキー</source>
        <translation>Hot key</translation>
    </message>
</context>
<context>
    <name>velmora::LogWindow</name>
    <message>
        <source>ログウィンドウ</source>
        <translation>Log window</translation>
    </message>
    <message>
        <source>ログ有効</source>
        <translation>Enable log</translation>
    </message>
    <message>
        <source>ログ</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>ログは有効です。受信の各段階がここに記録されます。</source>
        <translation>Logging is on. Each step of reception is written here.</translation>
    </message>
    <message>
        <source>ログは無効です。上の「ログ有効」をオンにすると、受信の各段階がここに記録されます。</source>
        <translation>Logging is off. Turn on &quot;Enable log&quot; above and each step of reception is written here.</translation>
    </message>
</context>
<context>
    <name>velmora::PictureFile</name>
    <message>
        <source>画像が大きすぎます（%1 MB まで）。</source>
        <translation>The picture is too large (at most %1 MB).</translation>
    </message>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>Not a regular file.</translation>
    </message>
</context>
<context>
    <name>velmora::PopupOptionsMenu</name>
    <message>
        <source>不透明</source>
        <translation>Opaque</translation>
    </message>
    <message>
        <source>ポップアップフォント(&amp;F)...</source>
        <translation>Popup &amp;font...</translation>
    </message>
    <message>
        <source>透明度(&amp;T)</source>
        <translation>&amp;Transparency</translation>
    </message>
</context>
<context>
    <name>velmora::PopupWindow</name>
    <message>
        <source>ポップアップ</source>
        <translation>Popup</translation>
    </message>
</context>
<context>
    <name>velmora::ReceiveLamp</name>
    <message>
        <source>受信ランプ: 連続受信スルー時間の間に届いた信号を無視しました。</source>
        <translation>Receive lamp: a signal that came within the repeat pass-over time was ignored.</translation>
    </message>
    <message>
        <source>受信ランプ: 信号を受信し、コマンドと照合しています。</source>
        <translation>Receive lamp: a signal was received and is being matched with the commands.</translation>
    </message>
    <message>
        <source>受信ランプ: 受信した信号がコマンドに一致し、実行しました。</source>
        <translation>Receive lamp: the received signal matched a command, which was run.</translation>
    </message>
    <message>
        <source>受信ランプ: 受信した信号を学習しました。</source>
        <translation>Receive lamp: the received signal was learned.</translation>
    </message>
    <message>
        <source>受信ランプ（ボタンではありません）: 信号を受信すると色が変わります。赤は照合中、橙は実行、青は無視、黄緑は学習です。</source>
        <translation>Receive lamp (not a button): it changes colour when a signal arrives. Red: matching; orange: a command ran; blue: ignored; yellow-green: learned.</translation>
    </message>
</context>
<context>
    <name>velmora::ReceiverOptionsDialog</name>
    <message>
        <source>リモコン受信オプション</source>
        <translation>Receiver options</translation>
    </message>
    <message>
        <source>COMポート</source>
        <translation>COM port</translation>
    </message>
    <message>
        <source>デバイス</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>比較＆判定</source>
        <translation>Comparison &amp;&amp; verdict</translation>
    </message>
    <message>
        <source>比較長</source>
        <translation>Compare length</translation>
    </message>
    <message>
        <source>判定しきい値</source>
        <translation>Match threshold</translation>
    </message>
    <message>
        <source>判定しきい値 (% 一致)</source>
        <translation>Match threshold (% match)</translation>
    </message>
    <message>
        <source>セーフマッチ</source>
        <translation>Safe match</translation>
    </message>
    <message>
        <source>セーフマッチ (Deg)</source>
        <translation>Safe match (degrees)</translation>
    </message>
    <message>
        <source>% 一致</source>
        <translation>% match</translation>
    </message>
    <message>
        <source>連続受信スルー時間</source>
        <translation>Repeat pass-over time</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&apos;%1&apos; は浮動小数点数ではありません</source>
        <translation>&apos;%1&apos; is not a floating-point number</translation>
    </message>
    <message>
        <source>このデバイスにはLEDがありません。</source>
        <translation>This device has no LED.</translation>
    </message>
    <message>
        <source>受信中はポートを変更できません。受信を止めてから開き直してください。</source>
        <translation>The port cannot be changed while reception is on. Stop reception, then open this dialog again.</translation>
    </message>
    <message>
        <source>受信中は LED テストを使えません。受信を止めてから開き直してください。</source>
        <translation>The LED test is not available while reception is on. Stop reception, then open this dialog again.</translation>
    </message>
</context>
<context>
    <name>velmora::RemoteDataCaption</name>
    <message>
        <source>リモコンデータ</source>
        <translation>Remote data</translation>
    </message>
</context>
<context>
    <name>velmora::RemoteDataEditor</name>
    <message>
        <source> のリモコンデータが変更されています。保存しますか？</source>
        <translation>: the remote data has been changed. Save it?</translation>
    </message>
</context>
<context>
    <name>velmora::RemoteDataGrid</name>
    <message>
        <source>リモコンデータ</source>
        <translation>Remote data</translation>
    </message>
</context>
<context>
    <name>velmora::RemoteDataPanel</name>
    <message>
        <source>ゼロクリア</source>
        <translation>Zero clear</translation>
    </message>
</context>
<context>
    <name>velmora::RemoteImport</name>
    <message>
        <source>リモコンのファイルを開く</source>
        <translation>Open a remote&apos;s file</translation>
    </message>
    <message>
        <source>リモコンのファイル (*.conf *.lircd *.toml *.ir *.txt *.pronto)</source>
        <translation>Remote files (*.conf *.lircd *.toml *.ir *.txt *.pronto)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>リモコンのファイルにしては大きすぎます (16 MiB を超えています)</source>
        <translation>larger than any remote&apos;s file (over 16 MiB)</translation>
    </message>
    <message>
        <source>%1 を開けません: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 を読めません: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 の %2 行目を読めません: %3</source>
        <translation>Cannot read %1, line %2: %3</translation>
    </message>
    <message>
        <source>リモコンの取り込み</source>
        <translation>Import a remote</translation>
    </message>
    <message>
        <source>%1 のボタン (%2 個) に合う行がありません。</source>
        <translation>No row fits the buttons of %1 (%2 buttons).</translation>
    </message>
</context>
<context>
    <name>velmora::RemoteImportDialog</name>
    <message>
        <source>取り込む</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>リモコンの取り込み</source>
        <translation>Import a remote</translation>
    </message>
    <message>
        <source>%1 (%2、ボタン %3 個)</source>
        <translation>%1 (%2, %3 buttons)</translation>
    </message>
    <message>
        <source>チェックした行に、選んだボタンの信号を学習します。学習済みの行は、チェックを入れたときだけ上書きします。</source>
        <translation>Each ticked row learns the signal of the button chosen for it. A row that has learned a signal is only overwritten when you tick it.</translation>
    </message>
    <message>
        <source>取り込むボタンの一覧</source>
        <translation>Buttons to import</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>ボタン</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>行 %1 のボタン</source>
        <translation>Button for row %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source> (学習済み)</source>
        <translation> (learned)</translation>
    </message>
    <message>
        <source>手で選んだボタン</source>
        <translation>Chosen by hand</translation>
    </message>
    <message>
        <source>このボタンからは信号が得られません: %1</source>
        <translation>This button gives no signal: %1</translation>
    </message>
    <message>
        <source>同じボタンが複数の行に選ばれています (行 %1)。</source>
        <translation>The same button is chosen for several rows (rows %1).</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 (%2 行目): %3</source>
        <translation>%1 (line %2): %3</translation>
    </message>
    <message>
        <source>次のボタンからは信号が得られません。何も学習していません。</source>
        <translation>These buttons give no signal, and nothing has been learned. </translation>
    </message>
    <message>
        <source>外してからもう一度取り込んでください。</source>
        <translation>Leave them out and import again.</translation>
    </message>
    <message>
        <source>そのコマンドの行</source>
        <translation>the row of that command</translation>
    </message>
    <message>
        <source>そのキーを押すホットキーの行</source>
        <translation>the hot key row that presses that key</translation>
    </message>
    <message>
        <source>名前に %1 を含むチューナ</source>
        <translation>the tuner whose name carries %1</translation>
    </message>
    <message>
        <source>名前に %1 を含むチャンネル</source>
        <translation>the channel whose name carries %1</translation>
    </message>
    <message>
        <source>「%1」は%2: %3</source>
        <translation>&quot;%1&quot; means %2: %3</translation>
    </message>
</context>
<context>
    <name>velmora::ScanControl</name>
    <message>
        <source>コマンドスキャン</source>
        <translation>Command scan</translation>
    </message>
    <message>
        <source>チューナ一覧</source>
        <translation>Tuner list</translation>
    </message>
    <message>
        <source>チューナ %1 / %2</source>
        <translation>Tuner %1 of %2</translation>
    </message>
    <message>
        <source>レコーダーのチューナ一覧を読めなかったため、コマンドはリセットされませんでした。</source>
        <translation>The recorder&apos;s tuner list could not be read, so the commands were not reset.</translation>
    </message>
    <message>
        <source>レコーダーのページ %1 を読めませんでした。</source>
        <translation>The recorder&apos;s page %1 could not be read.</translation>
    </message>
</context>
<context>
    <name>velmora::SignalTools</name>
    <message>
        <source>行 %1 と信号が競合</source>
        <translation>Signal clashes with row %1</translation>
    </message>
    <message>
        <source>このコマンドには学習データがありません。</source>
        <translation>This command has no learned signal.</translation>
    </message>
    <message>
        <source>ポートが使用中です。受信を止めてから送信してください。</source>
        <translation>The port is in use. Stop reception before sending.</translation>
    </message>
    <message>
        <source>デバイスから送信の応答がありませんでした。</source>
        <translation>The device did not answer the send.</translation>
    </message>
    <message>
        <source>キャプチャファイルを開く</source>
        <translation>Open a recording</translation>
    </message>
    <message>
        <source>キャプチャ (*.txt *.mode2 *.irctl *.bin *.raw)</source>
        <translation>Recordings (*.txt *.mode2 *.irctl *.bin *.raw)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>キャプチャに信号がありません。</source>
        <translation>The recording holds no signal.</translation>
    </message>
</context>
<context>
    <name>velmora::StatusLamp</name>
    <message>
        <source>学習の準備ができています。リモコンのボタンを押すと、選んだ行がその信号を学習します。</source>
        <translation>Ready to learn: press a button of the remote and the selected row learns its signal.</translation>
    </message>
    <message>
        <source>検索の準備ができています。リモコンのボタンを押すと、その信号に一致するコマンドに印が付きます。</source>
        <translation>Ready to find: press a button of the remote and the commands that match its signal are marked.</translation>
    </message>
    <message>
        <source>信号を学習しました。</source>
        <translation>A signal was learned.</translation>
    </message>
    <message>
        <source>待機中です。一覧の行で Ctrl を押したままにすると学習、Ctrl+F を押したままにすると検索の準備になります。</source>
        <translation>Idle. Hold Ctrl on a row of the list to learn, hold Ctrl+F to find.</translation>
    </message>
</context>
<context>
    <name>velmora::StatusPanel</name>
    <message>
        <source>未登録の信号</source>
        <translation>Unknown signal</translation>
    </message>
    <message>
        <source>受信待ち</source>
        <translation>Waiting</translation>
    </message>
</context>
<context>
    <name>velmora::TimeChartWindow</name>
    <message>
        <source>タイムチャート</source>
        <translation>Time chart</translation>
    </message>
</context>
<context>
    <name>velmora::TopPanel</name>
    <message>
        <source>Velmora番組表のアドレス:</source>
        <translation>Velmora programme guide address:</translation>
    </message>
    <message>
        <source>アクセスオプション</source>
        <translation>Access options</translation>
    </message>
    <message>
        <source>コマンドスキャン</source>
        <translation>Command scan</translation>
    </message>
    <message>
        <source>既存のコマンドをリセット</source>
        <translation>Reset existing commands</translation>
    </message>
    <message>
        <source>排他モード</source>
        <translation>Exclusive mode</translation>
    </message>
    <message>
        <source>チューナ別ボタン共有</source>
        <translation>Share buttons across tuners</translation>
    </message>
    <message>
        <source>ポップアップ</source>
        <translation>Popup</translation>
    </message>
    <message>
        <source>リモコンステータス</source>
        <translation>Remote status</translation>
    </message>
    <message>
        <source>リモコン受信開始</source>
        <translation>Start reception</translation>
    </message>
    <message>
        <source>リモコン受信オプション</source>
        <translation>Receiver options</translation>
    </message>
    <message>
        <source>受信中です。リモコンの信号を待っています。クリックすると受信を止めます。</source>
        <translation>Reception is on and waits for a remote&apos;s signal. Click to stop reception.</translation>
    </message>
    <message>
        <source>受信は止まっています。クリックすると受信機を開き、受信を始めます。</source>
        <translation>Reception is off. Click to open the receiver and start reception.</translation>
    </message>
</context>
<context>
    <name>velmora::TopPanelMenu</name>
    <message>
        <source>バックグランド画像をロード(&amp;I)...</source>
        <translation>Load background p&amp;icture...</translation>
    </message>
    <message>
        <source>バックグランド画像をアンロード(&amp;U)</source>
        <translation>&amp;Unload background picture</translation>
    </message>
    <message>
        <source>バックグランド色の設定(&amp;C)...</source>
        <translation>Background &amp;colour...</translation>
    </message>
    <message>
        <source>リストビューのウォータマーク画像をロード(&amp;L)...</source>
        <translation>&amp;Load list watermark picture...</translation>
    </message>
    <message>
        <source>リストビューのウォータマーク画像をアンロード(&amp;D)</source>
        <translation>Unloa&amp;d list watermark picture</translation>
    </message>
    <message>
        <source>リストビューのバックグランド色の設定(&amp;B)...</source>
        <translation>List &amp;background colour...</translation>
    </message>
</context>
<context>
    <name>velmora::TrayIcon</name>
    <message>
        <source>メインフォームを表示(&amp;M)...</source>
        <translation>Show &amp;main window...</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;V)...</source>
        <translation>About &amp;Velmora Remote...</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
</context>
<context>
    <name>velmora::VirtualRemote</name>
    <message>
        <source>電源</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>入力</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>入力切替</source>
        <translation>Input select</translation>
    </message>
    <message>
        <source>音量＋</source>
        <translation>Vol +</translation>
    </message>
    <message>
        <source>音量アップ</source>
        <translation>Volume up</translation>
    </message>
    <message>
        <source>チャンネルアップ</source>
        <translation>Channel up</translation>
    </message>
    <message>
        <source>音量－</source>
        <translation>Vol −</translation>
    </message>
    <message>
        <source>音量ダウン</source>
        <translation>Volume down</translation>
    </message>
    <message>
        <source>消音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>チャンネルダウン</source>
        <translation>Channel down</translation>
    </message>
    <message>
        <source>音声</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>音声切替</source>
        <translation>Audio select</translation>
    </message>
    <message>
        <source>画面</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>画面モード</source>
        <translation>Screen mode</translation>
    </message>
    <message>
        <source>全画面</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>録画</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>バーチャルリモコン</source>
        <translation>Virtual remote</translation>
    </message>
    <message>
        <source>テンキー %1</source>
        <translation>Keypad %1</translation>
    </message>
</context>
</TS>
